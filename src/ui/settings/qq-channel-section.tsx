// The QQ Channel section closing the General page: a summary row with the
// bridge's status button, or, while open, the card that configures the bot.
import { useLayoutEffect, useRef, useState } from "react";
import { ExternalLink } from "lucide-react";
import { t, useLang } from "../../i18n";
import type { QQDesktopSettingsState } from "../../protocol";
import type { TabOperations } from "../../runtime/operations";
import { Choice, Section, SettingRow } from "./controls";
import { QQ_DEFAULT_STATE, describeQQRowSummary, getQQConnectIntent, getQQStatusLabel, qqStatusTone } from "./qq-settings";

export interface QQChannelSectionProps {
  /** The agent's last report; none before the first. */
  qq: QQDesktopSettingsState | null;
  ops: TabOperations;
  /** Whether the configuration card is open; kept by the dialog so it survives page switches. */
  cardOpen: boolean;
  onCardOpenChange: (open: boolean) => void;
}

type Environment = "sandbox" | "production";

interface ConfigCardProps {
  state: QQDesktopSettingsState;
  ops: TabOperations;
  onClose: () => void;
}

function ConfigCard({ state, ops, onClose }: ConfigCardProps) {
  useLang();
  const [appId, setAppId] = useState(state.appId ?? "");
  const [environment, setEnvironment] = useState<Environment>(state.sandbox ? "sandbox" : "production");
  // The secret stays in its element's value, never in React state nor in an
  // attribute, so no markup of the page ever holds it.
  const secret = useRef<HTMLInputElement>(null);

  // A new report of the id, secret or environment replaces unsaved edits.
  useLayoutEffect(() => {
    setAppId(state.appId ?? "");
    setEnvironment(state.sandbox ? "sandbox" : "production");
    if (secret.current) secret.current.value = state.appSecret ?? "";
  }, [state.appId, state.appSecret, state.sandbox]);

  const save = (connect: boolean) => {
    const appSecret = secret.current?.value ?? "";
    if (secret.current) secret.current.value = "";
    ops.qqSaveConfig({ appId, appSecret, sandbox: environment === "sandbox" });
    if (connect) ops.qqConnect();
    onClose();
  };

  return (
    <div className="settings-card settings-qq-card" data-testid="qq-config-card">
      <div className="settings-qq-card-head">
        <div>
          <div className="settings-qq-card-title">{t("settings.qqConfigureTitle")}</div>
          <div className="settings-row-hint">{t("settings.qqConfigureHint")}</div>
        </div>
        <button type="button" className="settings-button" onClick={onClose}>
          {t("settings.qqBack")}
        </button>
      </div>
      <SettingRow label={t("settings.qqAppId")}>
        <input
          type="text"
          className="settings-input settings-input--mono"
          aria-label={t("settings.qqAppId")}
          data-testid="qq-app-id"
          placeholder="QQ Open Platform App ID"
          autoComplete="off"
          spellCheck={false}
          value={appId}
          onChange={(e) => setAppId(e.target.value)}
        />
      </SettingRow>
      <SettingRow label={t("settings.qqAppSecret")}>
        <input
          ref={secret}
          type="password"
          className="settings-input settings-input--mono"
          aria-label={t("settings.qqAppSecret")}
          data-testid="qq-app-secret"
          placeholder="QQ Open Platform App Secret"
          autoComplete="off"
        />
      </SettingRow>
      <SettingRow label={t("settings.qqEnvironment")}>
        <Choice<Environment>
          label={t("settings.qqEnvironment")}
          value={environment}
          options={[
            { value: "sandbox", label: t("settings.qqSandbox") },
            { value: "production", label: t("settings.qqProduction") },
          ]}
          onPick={setEnvironment}
        />
      </SettingRow>
      <SettingRow label={t("settings.qqApplyLabel")}>
        <button type="button" className="settings-button" onClick={ops.openQQPlatform}>
          <ExternalLink size={14} aria-hidden />
          {t("settings.qqApplyAction")}
        </button>
      </SettingRow>
      <div className="settings-qq-actions">
        <button type="button" className="settings-button" onClick={() => save(false)}>
          {t("settings.qqSave")}
        </button>
        <button type="button" className="settings-button settings-button--primary" onClick={() => save(true)}>
          {t("settings.qqSaveAndConnect")}
        </button>
      </div>
    </div>
  );
}

export function QQChannelSection({ qq, ops, cardOpen, onCardOpenChange }: QQChannelSectionProps) {
  useLang();
  const state = qq ?? QQ_DEFAULT_STATE;
  const openCard = () => {
    ops.qqStatus();
    onCardOpenChange(true);
  };
  const onStatusClick = () => {
    const intent = getQQConnectIntent(state);
    if (intent === "configure") openCard();
    else if (intent === "disconnect") ops.qqDisconnect();
    else ops.qqConnect();
  };

  return (
    <Section title={t("settings.qqSection")}>
      {cardOpen ? (
        <ConfigCard state={state} ops={ops} onClose={() => onCardOpenChange(false)} />
      ) : (
        <SettingRow
          label={t("settings.qqTitle")}
          hint={<span data-testid="qq-summary">{describeQQRowSummary(state)}</span>}
          testId="qq-row"
        >
          <div className="settings-inline">
            <button
              type="button"
              className="settings-qq-status"
              data-tone={qqStatusTone(state.runtimeState)}
              data-state={state.runtimeState}
              data-testid="qq-status"
              onClick={onStatusClick}
            >
              {getQQStatusLabel(state.runtimeState)}
            </button>
            <button type="button" className="settings-button" onClick={openCard}>
              {t("settings.qqConfigure")}
            </button>
          </div>
        </SettingRow>
      )}
    </Section>
  );
}
