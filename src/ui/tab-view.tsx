// The whole window of one tab: title bar, tab bar, the main area between the
// side panels, and the tab's toast. Every tab keeps its view alive; only the
// focused one is shown.
import { useCallback, type CSSProperties } from "react";
import { useLang } from "../i18n";
import { WorkspaceProvider } from "../markdown/workspace";
import { PlaceholderSetup } from "../root/PlaceholderComposer";
import { PlaceholderThread } from "../root/PlaceholderThread";
import type { TabMeta } from "../root/root-state";
import { useTabRuntime, type TabLayout, type TabRuntime, type TabRuntimeInputs } from "../runtime";
import { useAppearance } from "../theme";
import { AboutModal } from "./about";
import { InterimComposer } from "./interim-composer";
import { TabBar } from "./tabbar";
import { TitleBar } from "./titlebar";
import { Toast } from "./toast";
import "../root/placeholder.css";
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
  useLang();
  const appearance = useAppearance();
  const { state, ui, ops } = runtime;
  const openGeneralSettings = useCallback(() => ops.openSettings("general"), [ops]);
  const exportConversation = useCallback(() => void ops.exportConversation(), [ops]);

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
              // Mount point: the setup view (workspace picker ops.pickWorkspace, ops.saveApiKey).
              <PlaceholderSetup onSave={ops.saveApiKey} />
            ) : (
              <>
                {/* Mount point: the main head (runtime.sessionTitle, ops.abort, ops.newChat, copy, export). */}
                {/* Mount point: the thread with its cards (state, ops.answer*, ops.editMessage, ops.send). */}
                <PlaceholderThread messages={state.messages} onDismissError={ops.dismissError} />
                {/* Mount point: the composer (runtime.ui.draft, ops.setDraft, ops.send, ops.enqueueSend…). */}
                <InterimComposer
                  draft={ui.draft}
                  ready={state.ready}
                  busy={state.busy}
                  queued={state.queuedSends}
                  ops={ops}
                />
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
