// The default model: the known models as cards, any other id typed in, and
// the reasoning effort.
import { useEffect, useState } from "react";
import { Brain } from "lucide-react";
import { t, useLang } from "../../../i18n";
import type { TabOperations } from "../../../runtime/operations";
import type { Settings } from "../../../state";
import { KNOWN_MODELS } from "../../composer/effort-menu";
import { Section, SettingRow } from "../controls";
import { customModelOutcome } from "../field-rules";
import { EffortChoice } from "./behavior-section";

export function ModelsPage({ settings, ops }: { settings: Settings; ops: TabOperations }) {
  useLang();
  const { model } = settings;
  const [draft, setDraft] = useState(model);
  const [problem, setProblem] = useState<string | null>(null);
  // Follows the current model whenever it changes.
  useEffect(() => {
    setDraft(model);
    setProblem(null);
  }, [model]);
  const outcome = customModelOutcome(draft, model);
  const save = () => {
    if (outcome.kind === "invalid") return setProblem(t(outcome.problem));
    if (outcome.kind === "send") ops.saveSettings({ model: outcome.value });
  };

  return (
    <>
      <Section title={t("settings.defaultModelCurrent", { model })}>
        <div className="settings-model-grid">
          {KNOWN_MODELS.map((id) => (
            <button
              key={id}
              type="button"
              className="settings-card settings-model-card"
              aria-pressed={id === model}
              data-model={id}
              onClick={() => ops.saveSettings({ model: id })}
            >
              <Brain size={16} aria-hidden />
              <span className="settings-mono">{id}</span>
            </button>
          ))}
        </div>
        <SettingRow label={t("settings.modelCustom")} hint={t("settings.modelCustomHint")} problem={problem}>
          <div className="settings-inline">
            <input
              type="text"
              className="settings-input settings-input--mono"
              aria-label={t("settings.modelCustom")}
              aria-invalid={problem !== null}
              data-testid="settings-custom-model"
              placeholder="deepseek-v4-flash"
              spellCheck={false}
              autoComplete="off"
              value={draft}
              onChange={(e) => {
                setDraft(e.target.value);
                setProblem(null);
              }}
              onKeyDown={(e) => {
                if (e.key === "Enter" && !e.nativeEvent.isComposing) save();
              }}
            />
            <button type="button" className="settings-button settings-button--primary" disabled={outcome.kind === "skip"} onClick={save}>
              {t("settings.apiKeySave")}
            </button>
          </div>
        </SettingRow>
        {!KNOWN_MODELS.includes(model) && (
          <div className="settings-note" data-testid="settings-custom-model-note">
            {t("settings.modelCustomActive", { model })}
          </div>
        )}
      </Section>
      <Section title={t("settings.effortSection")}>
        <SettingRow label={t("settings.reasoningEffort")} hint={t("settings.reasoningEffortHint")}>
          <EffortChoice value={settings.reasoningEffort} ops={ops} />
        </SettingRow>
      </Section>
    </>
  );
}
