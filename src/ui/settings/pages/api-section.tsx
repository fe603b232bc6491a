// The model provider's key (write-only) and base address.
import { useState } from "react";
import { t, useLang } from "../../../i18n";
import type { TabOperations } from "../../../runtime/operations";
import type { Settings } from "../../../state";
import { Section, SettingRow } from "../controls";
import { baseUrlOutcome } from "../field-rules";
import { LeaveField } from "../leave-field";
import { SecretField } from "../secret-field";

/** The fixed start of the provider's keys. */
const KEY_PLACEHOLDER = "sk-…";

export interface ApiSectionProps {
  apiKeyPrefix: Settings["apiKeyPrefix"];
  baseUrl: Settings["baseUrl"];
  ops: TabOperations;
}

export function ApiSection({ apiKeyPrefix, baseUrl, ops }: ApiSectionProps) {
  useLang();
  // Not refreshed while the dialog is open.
  const [draft, setDraft] = useState(baseUrl ?? "");
  const [problem, setProblem] = useState<string | null>(null);
  return (
    <Section title={t("settings.apiSection")}>
      <SettingRow
        label={t("settings.apiKey")}
        hint={<span data-testid="settings-api-key-hint">{apiKeyPrefix ? t("settings.apiKeySet", { prefix: apiKeyPrefix }) : t("settings.apiKeyNotSet")}</span>}
      >
        {/* Sent exactly as typed: the agent decides what a key may look like. */}
        <SecretField label={t("settings.apiKey")} placeholder={KEY_PLACEHOLDER} trim={false} onSave={ops.saveApiKey} testId="settings-api-key" />
      </SettingRow>
      <SettingRow label={t("settings.baseUrl")} hint={t("settings.baseUrlHint")} problem={problem}>
        <LeaveField
          className="settings-input--mono"
          aria-label={t("settings.baseUrl")}
          aria-invalid={problem !== null}
          data-testid="settings-base-url"
          placeholder="https://api.deepseek.com"
          value={draft}
          onChange={(value) => {
            setDraft(value);
            setProblem(null);
          }}
          onLeave={(value) => {
            const outcome = baseUrlOutcome(value);
            if (outcome.kind === "invalid") return setProblem(t(outcome.problem));
            if (outcome.kind === "send") ops.saveSettings({ baseUrl: outcome.value });
          }}
        />
      </SettingRow>
    </Section>
  );
}
