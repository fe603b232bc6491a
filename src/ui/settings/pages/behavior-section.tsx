// How the agent works: effort, edit gate, system events, the budget cap and
// the web search service with its credential.
import { useState } from "react";
import { t, useLang } from "../../../i18n";
import type { EditMode, ReasoningEffort } from "../../../protocol";
import type { TabOperations } from "../../../runtime/operations";
import type { Settings } from "../../../state";
import { Choice, Section, SettingRow, rawOptions } from "../controls";
import { budgetOutcome } from "../field-rules";
import { LeaveField } from "../leave-field";
import { SLASH_EDIT_MODES as EDIT_MODES, SLASH_REASONING_EFFORTS as EFFORT_VALUES } from "../../../slash/settings";
import { WebSearchRows } from "./web-search-rows";
import { readStallSeconds, typedStallSeconds, writeStallSeconds } from "../../../runtime/stall-limit";

export interface BehaviorSectionProps {
  settings: Settings;
  ops: TabOperations;
}

export function EffortChoice({ value, ops }: { value: ReasoningEffort; ops: TabOperations }) {
  return (
    <Choice
      label={t("settings.reasoningEffort")}
      value={value}
      options={rawOptions(EFFORT_VALUES)}
      onPick={(reasoningEffort) => ops.saveSettings({ reasoningEffort })}
      testId="settings-effort"
    />
  );
}

export function EditModeChoice({ value, ops }: { value: EditMode; ops: TabOperations }) {
  return (
    <Choice
      label={t("settings.editMode")}
      value={value}
      options={rawOptions(EDIT_MODES)}
      onPick={(editMode) => ops.saveSettings({ editMode })}
      testId="settings-edit-mode"
    />
  );
}

function BudgetRow({ budgetUsd, ops }: { budgetUsd: number | null; ops: TabOperations }) {
  // Starts with the current cap and is not controlled by later reports.
  const [draft, setDraft] = useState(budgetUsd === null ? "" : String(budgetUsd));
  const [problem, setProblem] = useState<string | null>(null);
  return (
    <SettingRow label={t("settings.budget")} hint={t("settings.budgetHint")} problem={problem} testId="settings-budget-row">
      <LeaveField
        inputMode="decimal"
        className="settings-input--narrow"
        aria-label={t("settings.budget")}
        aria-invalid={problem !== null}
        data-testid="settings-budget"
        placeholder={t("settings.budgetPlaceholder")}
        value={draft}
        onChange={(value) => {
          setDraft(value);
          setProblem(null);
        }}
        onLeave={(value) => {
          const outcome = budgetOutcome(value);
          if (outcome.kind === "invalid") return setProblem(t(outcome.problem));
          if (outcome.kind === "send") ops.saveSettings({ budgetUsd: outcome.value });
        }}
      />
    </SettingRow>
  );
}

/** How long a running turn may stay silent before the tab offers Stop and Restart agent; kept on this device. */
function StallRow() {
  const [draft, setDraft] = useState(() => String(readStallSeconds()));
  const [problem, setProblem] = useState<string | null>(null);
  return (
    <SettingRow label={t("settings.stallLimit")} hint={t("settings.stallLimitHint")} problem={problem} testId="settings-stall-row">
      <LeaveField
        inputMode="numeric"
        className="settings-input--narrow"
        aria-label={t("settings.stallLimit")}
        aria-invalid={problem !== null}
        data-testid="settings-stall"
        value={draft}
        onChange={(value) => {
          setDraft(value);
          setProblem(null);
        }}
        onLeave={(value) => {
          const seconds = typedStallSeconds(value);
          if (seconds === null) return setProblem(t("settings.stallLimitProblem"));
          writeStallSeconds(seconds);
        }}
      />
    </SettingRow>
  );
}

export function BehaviorSection({ settings, ops }: BehaviorSectionProps) {
  useLang();
  const shown = settings.showSystemEvents !== false;
  return (
    <Section title={t("settings.behaviorSection")}>
      <SettingRow label={t("settings.reasoningEffort")} hint={t("settings.reasoningEffortHint")}>
        <EffortChoice value={settings.reasoningEffort} ops={ops} />
      </SettingRow>
      <SettingRow label={t("settings.editMode")} hint={t("settings.editModeHint")}>
        <EditModeChoice value={settings.editMode} ops={ops} />
      </SettingRow>
      <SettingRow label={t("settings.showSystemEvents")} hint={t("settings.showSystemEventsHint")}>
        <Choice
          label={t("settings.showSystemEvents")}
          value={shown ? "shown" : "hidden"}
          options={[
            { value: "shown", label: t("settings.shown") },
            { value: "hidden", label: t("settings.hidden") },
          ]}
          onPick={(value) => ops.saveSettings({ showSystemEvents: value === "shown" })}
        />
      </SettingRow>
      <BudgetRow budgetUsd={settings.budgetUsd} ops={ops} />
      <StallRow />
      <WebSearchRows settings={settings} ops={ops} />
    </Section>
  );
}
