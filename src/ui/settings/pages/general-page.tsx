// Appearance, workspace, behavior, the provider's API and the QQ channel.
import type { QQDesktopSettingsState } from "../../../protocol";
import type { TabOperations } from "../../../runtime/operations";
import type { Settings } from "../../../state";
import { QQChannelSection } from "../qq-channel-section";
import { ApiSection } from "./api-section";
import { AppearanceSection } from "./appearance-section";
import { BehaviorSection } from "./behavior-section";
import { WorkspaceSection } from "./workspace-section";

export interface GeneralPageProps {
  settings: Settings;
  workspaceDir: string | undefined;
  qq: QQDesktopSettingsState | null;
  ops: TabOperations;
  qqCardOpen: boolean;
  onQQCardOpenChange: (open: boolean) => void;
}

export function GeneralPage({ settings, workspaceDir, qq, ops, qqCardOpen, onQQCardOpenChange }: GeneralPageProps) {
  return (
    <>
      <AppearanceSection />
      <WorkspaceSection workspaceDir={workspaceDir} editor={settings.editor} ops={ops} />
      <BehaviorSection settings={settings} ops={ops} />
      <ApiSection apiKeyPrefix={settings.apiKeyPrefix} baseUrl={settings.baseUrl} ops={ops} />
      <QQChannelSection qq={qq} ops={ops} cardOpen={qqCardOpen} onCardOpenChange={onQQCardOpenChange} />
    </>
  );
}
