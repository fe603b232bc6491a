// Approval rules: the edit gate, and how commands get auto-approved.
import { t, useLang } from "../../../i18n";
import type { EditMode } from "../../../protocol";
import type { TabOperations } from "../../../runtime/operations";
import { Section, SettingRow } from "../controls";
import { EditModeChoice } from "./behavior-section";

export function RulesPage({ editMode, ops }: { editMode: EditMode; ops: TabOperations }) {
  useLang();
  return (
    <>
      <Section title={t("settings.editMode")}>
        <SettingRow label={t("settings.appMode")} hint={t("settings.editModeHint")}>
          <EditModeChoice value={editMode} ops={ops} />
        </SettingRow>
      </Section>
      <Section title={t("settings.ruleAutoApprovalSection")}>
        <div className="settings-card settings-muted">{t("settings.ruleAutoApprovalHint")}</div>
      </Section>
    </>
  );
}
