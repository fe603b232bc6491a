// The search engine drop-down and the credential row of the engine shown:
// nothing for bing, the endpoint for SearXNG, a write-only key for the others.
import { useEffect, useState } from "react";
import { openUrl } from "../../../host/opener";
import { t, useLang } from "../../../i18n";
import type { TabOperations } from "../../../runtime/operations";
import type { Settings } from "../../../state";
import { Select, SettingRow } from "../controls";
import { endpointOutcome } from "../field-rules";
import { LeaveField } from "../leave-field";
import { SecretField } from "../secret-field";
import { WEB_SEARCH_ENGINES, engineInfo, isWebSearchEngine, type KeyedEngineInfo } from "../search-engines";

const DEFAULT_SEARXNG = "http://localhost:8080";

function EndpointRow({ endpoint, ops }: { endpoint: string | undefined; ops: TabOperations }) {
  const [draft, setDraft] = useState(endpoint ?? "");
  const [problem, setProblem] = useState<string | null>(null);
  // Follows every value the agent reports.
  useEffect(() => {
    setDraft(endpoint ?? "");
    setProblem(null);
  }, [endpoint]);
  return (
    <SettingRow label={t("settings.webSearchEndpoint")} hint={t("settings.webSearchEndpointHint")} problem={problem}>
      <LeaveField
        className="settings-input--mono"
        aria-label={t("settings.webSearchEndpoint")}
        aria-invalid={problem !== null}
        data-testid="settings-searxng-endpoint"
        placeholder={DEFAULT_SEARXNG}
        value={draft}
        onChange={(value) => {
          setDraft(value);
          setProblem(null);
        }}
        onLeave={(value) => {
          const outcome = endpointOutcome(value, endpoint);
          if (outcome.kind === "invalid") return setProblem(t(outcome.problem));
          if (outcome.kind === "send") ops.saveSettings({ webSearchEndpoint: outcome.value });
        }}
      />
    </SettingRow>
  );
}

function KeyRow({ info, prefix, ops }: { info: KeyedEngineInfo; prefix: string | undefined; ops: TabOperations }) {
  const hint = (
    <>
      {prefix ? t("settings.apiKeySet", { prefix }) : t("settings.apiKeyNotSet")}{" "}
      <button type="button" className="settings-link" onClick={() => openUrl(info.signupUrl).catch(() => {})}>
        {t("settings.webSearchApiKeySignup")}
      </button>
    </>
  );
  return (
    <SettingRow label={t(info.label)} hint={hint} testId="settings-search-key">
      <SecretField
        // A new engine gets a fresh, empty field.
        key={info.engine}
        label={t(info.label)}
        placeholder={prefix}
        trim
        onSave={(key) => ops.saveSettings({ [info.field]: key })}
        onClear={prefix ? () => ops.saveSettings({ [info.field]: null }) : undefined}
      />
    </SettingRow>
  );
}

export function WebSearchRows({ settings, ops }: { settings: Settings; ops: TabOperations }) {
  useLang();
  const shown = engineInfo(settings.webSearchEngine);
  const credential = shown.credential;
  return (
    <>
      <SettingRow label={t("settings.webSearchEngine")} hint={t("settings.webSearchEngineNote")}>
        <Select
          aria-label={t("settings.webSearchEngine")}
          data-testid="settings-search-engine"
          value={shown.value}
          onChange={(e) => {
            if (isWebSearchEngine(e.target.value)) ops.saveSettings({ webSearchEngine: e.target.value });
          }}
        >
          {WEB_SEARCH_ENGINES.map((engine) => (
            <option key={engine.value} value={engine.value}>
              {t(engine.option)}
            </option>
          ))}
        </Select>
      </SettingRow>
      {credential.kind === "endpoint" && <EndpointRow endpoint={settings.webSearchEndpoint} ops={ops} />}
      {credential.kind === "key" && (
        <KeyRow info={credential} prefix={settings.webSearchApiKeys?.[credential.engine]} ops={ops} />
      )}
    </>
  );
}
