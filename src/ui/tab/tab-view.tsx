// The whole window of one tab: title bar, tab bar, the main area between the
// side panels, and the tab's toast. Every tab keeps its view alive; only the
// focused one is shown.
import { useCallback, useMemo, type CSSProperties } from "react";
import { useLang } from "../../i18n";
import { WorkspaceProvider } from "../../markdown/workspace";
import type { TabMeta } from "../../root/state";
import { useTabRuntime, type TabLayout, type TabRuntime, type TabRuntimeInputs } from "../../runtime";
import { buildSlashCommands } from "../../slash/commands";
import { useAppearance } from "../../appearance/theme";
import { AboutModal } from "../frame/about";
import { RuntimeComposer } from "../composer/runtime-composer";
import { MainHead } from "./main-head";
import { NeedsSetupView } from "./needs-setup";
import { TabBar } from "../frame/tab-bar/tab-bar";
import { Thread } from "../thread/thread";
import { TitleBar } from "../frame/title-bar/title-bar";
import { Toast } from "../common/toast";
import { toggleCurrency } from "../status/currency";
import { AgentBar } from "../recovery/agent-bar";
import "./tab-view.css";

export interface TabViewProps {
  runtime: TabRuntime;
  tabs: readonly TabMeta[];
  focusedTabId: string;
  canCloseTab: boolean;
}

function layoutStyle(layout: TabLayout | undefined): CSSProperties | undefined {
  if (!layout) return undefined;
  const px = (value: number | undefined) => (value === undefined ? undefined : `${value}px`);
  const width = px(layout.threadMaxWidth);
  return {
    "--thread-max-width": width,
    "--composer-max-width": width,
    "--side-width": px(layout.sideWidth),
    "--ctx-width": px(layout.ctxWidth),
  } as CSSProperties;
}

export function TabView({ runtime, tabs, focusedTabId, canCloseTab }: TabViewProps) {
  const lang = useLang();
  const appearance = useAppearance();
  const { state, ui, ops } = runtime;
  const openGeneralSettings = useCallback(() => ops.openSettings("general"), [ops]);
  const exportConversation = useCallback(() => void ops.exportConversation(), [ops]);
  const pickWorkspace = useCallback(() => void ops.pickWorkspace(), [ops]);
  // Rebuilt with the skills and the language; the currency toggle is wired with the status bar.
  const slashCommands = useMemo(
    () => buildSlashCommands({ skills: state.skills, ops, toggleCurrency }),
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [state.skills, ops, lang],
  );

  return (
    <WorkspaceProvider dir={runtime.workspaceDir} editor={state.settings?.editor}>
      <div
        ref={runtime.setRootElement}
        className="tab-window"
        data-testid="tab-runtime"
        data-tab-id={runtime.tabId}
        data-theme={appearance.theme}
        data-theme-style={appearance.style}
        data-sidebar-collapsed={runtime.sidebarCollapsed ? "1" : "0"}
        data-context-collapsed={runtime.contextPanelCollapsed ? "1" : "0"}
        hidden={!runtime.focused}
        style={layoutStyle(runtime.layout)}
      >
        <TitleBar
          sessionTitle={runtime.sessionTitle}
          model={state.model ?? state.settings?.model}
          sidebarOpen={!runtime.sidebarCollapsed}
          contextPanelOpen={!runtime.contextPanelCollapsed}
          hasItems={runtime.hasMessages}
          onToggleSidebar={ops.toggleSidebar}
          onToggleContextPanel={ops.toggleContextPanel}
          onOpenPalette={ops.openPalette}
          onOpenSettings={openGeneralSettings}
          onCopyConversation={ops.copyConversation}
          onExportConversation={exportConversation}
          onClearConversation={ops.clearConversation}
        />
        <TabBar
          tabs={tabs}
          focusedId={focusedTabId}
          onFocusTab={ops.focusTab}
          onCloseTab={ops.closeTab}
          onNewTab={ops.newTab}
          canCloseTab={canCloseTab}
        />
        <div className="tab-body">
          {/* Mount point: the sidebar (runtime.sidebarCollapsed, ops.loadSession, ops.openWorkspacePopover…). */}
          <main className="tab-main" data-testid="tab-main">
            {state.needsSetup ? (
              <NeedsSetupView workspaceDir={runtime.workspaceDir} onPickWorkspace={pickWorkspace} onSaveKey={ops.saveApiKey} />
            ) : (
              <>
                <MainHead
                  title={runtime.sessionTitle}
                  model={state.model ?? state.settings?.model}
                  workspaceDir={runtime.workspaceDir}
                  busy={state.busy}
                  hasItems={runtime.hasMessages}
                  onAbort={ops.abort}
                  onNewChat={ops.newChat}
                  onCopy={ops.copyConversation}
                  onExport={exportConversation}
                  onOpenWorkspace={ops.openWorkspacePopover}
                />
                <Thread
                  state={state}
                  active={runtime.focused}
                  workspaceDir={runtime.workspaceDir}
                  slashCommands={slashCommands}
                  ops={ops}
                />
                <AgentBar runtime={runtime} />
                <RuntimeComposer runtime={runtime} slashCommands={slashCommands} />
              </>
            )}
          </main>
          {/* Mount point: the context panel (runtime.contextPanelCollapsed, state.sessionFiles, state.usage). */}
        </div>
        {/* Mount points: the status bar and jobs popover (ui.jobsOpen), the workspace popover
            (ui.workspacePopover), the command palette (ui.paletteOpen) and the settings dialog
            (ui.settingsDialog, only once state.settings is known). */}
        {ui.aboutOpen && <AboutModal onClose={ops.closeAbout} />}
        <Toast store={runtime.toast} />
      </div>
    </WorkspaceProvider>
  );
}

/** One tab as the root mounts it: its runtime and its window. */
export function TabRuntimeView(props: TabRuntimeInputs) {
  const runtime = useTabRuntime(props);
  return <TabView runtime={runtime} tabs={props.tabs} focusedTabId={props.focusedTabId} canCloseTab={props.canCloseTab} />;
}
