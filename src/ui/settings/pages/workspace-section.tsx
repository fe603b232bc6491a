// The tab's workspace folder and the editor command that file links open in.
import { useState } from "react";
import { FolderOpen } from "lucide-react";
import { t, useLang } from "../../../i18n";
import type { TabOperations } from "../../../runtime/operations";
import type { Settings } from "../../../state";
import { Section, SettingRow } from "../controls";
import { LeaveField } from "../leave-field";

export interface WorkspaceSectionProps {
  workspaceDir: string | undefined;
  editor: Settings["editor"];
  ops: TabOperations;
}

export function WorkspaceSection({ workspaceDir, editor, ops }: WorkspaceSectionProps) {
  useLang();
  // Not refreshed while the dialog is open: what the user typed stays until it is reopened.
  const [draft, setDraft] = useState(editor ?? "");
  return (
    <Section title={t("settings.workspaceSection")}>
      <SettingRow label={t("settings.currentWorkspace")}>
        <div className="settings-inline">
          <span className="settings-path" title={workspaceDir} data-testid="settings-workspace">
            {workspaceDir || t("settings.notSelected")}
          </span>
          <button type="button" className="settings-button" onClick={() => void ops.pickWorkspace()}>
            <FolderOpen size={14} aria-hidden />
            {t("settings.workspaceChange")}
          </button>
        </div>
      </SettingRow>
      <SettingRow label={t("settings.editor")} hint={t("settings.editorHint")}>
        {/* Sent on every leave, changed or not; empty means the system's default application. */}
        <LeaveField
          className="settings-input--mono"
          aria-label={t("settings.editor")}
          data-testid="settings-editor"
          placeholder="cursor --goto"
          value={draft}
          onChange={setDraft}
          onLeave={(value) => ops.saveSettings({ editor: value.trim() })}
        />
      </SettingRow>
    </Section>
  );
}
