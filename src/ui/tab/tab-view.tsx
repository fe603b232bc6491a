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
import { RuntimeComposer } from "../composer/runtime-composer";
import { MainHead } from "./main-head";
import { NeedsSetupView } from "./needs-setup";
import { TabBar } from "../frame/tab-bar/tab-bar";
import { Thread, useThreadState } from "../thread/thread";
import { Sidebar } from "../sidebar/sidebar";
import { WorkdirPop } from "../sidebar/workdir-pop";
import { ColumnHandle } from "./column-handle";
import { DEFAULT_WIDTHS } from "./column-widths";
import { TitleBar } from "../frame/title-bar/title-bar";
import { Toast } from "../common/toast";
import { CommandPalette } from "../palette/palette";
import { useCommandPalette } from "../palette/use-command-palette";
import { toggleCurrency } from "../status/currency";
import { StatusBar, statusBarInputs } from "../status/status-bar";
import { ContextPanel, contextPanelInputs } from "../context/context-panel";
import { AgentBar } from "../recovery/agent-bar";
import { lateView, lazyModule } from "../common/lazy-module";
import "./tab-view.css";

// Dialogs most sessions never open load with their first opening.
export const SETTINGS_VIEW = lazyModule(() => import("../settings/settings-modal").then((m) => m.SettingsModal));
export const ABOUT_VIEW = lazyModule(() => import("../frame/about").then((m) => m.AboutModal));
const SettingsModal = lateView(SETTINGS_VIEW);
const AboutModal = lateView(ABOUT_VIEW);

export interface TabViewProps {
  runtime: TabRuntime;
  tabs: readonly TabMeta[];
  focusedTabId: string;
  canCloseTab: boolean;
}

function layoutStyle(layout: TabLayout | undefined, sideOpen: boolean, ctxOpen: boolean): CSSProperties {
  const px = (value: number | undefined) => (value === undefined ? undefined : `${value}px`);
  const width = px(layout?.threadMaxWidth);
  const sideWidth = layout?.sideWidth ?? DEFAULT_WIDTHS.side;
  const ctxWidth = layout?.ctxWidth ?? DEFAULT_WIDTHS.ctx;
  return {
    "--thread-max-width": width,
    "--composer-max-width": width,
    // A folded column is zero wide; its content keeps the open width and is cut.
    "--side-width": sideOpen ? px(sideWidth) : "0px",
    "--ctx-width": ctxOpen ? px(ctxWidth) : "0px",
    "--side-open-width": px(sideWidth),
    "--ctx-open-width": px(ctxWidth),
  } as CSSProperties;
}

const NO_RECENT: readonly string[] = [];

export function TabView({ runtime, tabs, focusedTabId, canCloseTab }: TabViewProps) {
  const lang = useLang();
  const appearance = useAppearance();
  const { state, ui, ops } = runtime;
  const palette = useCommandPalette(runtime);
  const openGeneralSettings = useCallback(() => ops.openSettings("general"), [ops]);
  const exportConversation = useCallback(() => void ops.exportConversation(), [ops]);
  const pickWorkspace = useCallback(() => void ops.pickWorkspace(), [ops]);
  // The thread sees only its own parts, so usage, jobs and lists do not redraw it.
  const threadState = useThreadState(state);
  const find = useMemo(() => ({ open: ui.findOpen, focusRequest: ui.findRequest }), [ui.findOpen, ui.findRequest]);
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
        data-dragging={runtime.layout?.dragging ? "true" : undefined}
        hidden={!runtime.focused}
        style={layoutStyle(runtime.layout, !runtime.sidebarCollapsed, !runtime.contextPanelCollapsed)}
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
        {/* The grid's areas (tab-view.css): title, tabs, side, main, ctx, status. */}
        <div className="tab-area-side" inert={runtime.sidebarCollapsed}>
          <Sidebar
            sessions={state.sessions}
            importSources={state.externalImportSources}
            activeSession={state.currentSession}
            workspaceDir={runtime.workspaceDir}
            ops={ops}
          />
        </div>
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
                state={threadState}
                active={runtime.focused}
                workspaceDir={runtime.workspaceDir}
                slashCommands={slashCommands}
                ops={ops}
                find={find}
              />
              <AgentBar runtime={runtime} />
              <RuntimeComposer runtime={runtime} slashCommands={slashCommands} />
            </>
          )}
        </main>
        <aside className="tab-area-ctx" inert={runtime.contextPanelCollapsed}>
          <ContextPanel
            className="tab-context"
            collapsed={runtime.contextPanelCollapsed}
            {...contextPanelInputs(state)}
            ops={ops}
          />
        </aside>
        <div className="tab-area-status">
          <StatusBar
            className="tab-status"
            {...statusBarInputs(state)}
            jobsOpen={ui.jobsOpen}
            workspaceDir={runtime.workspaceDir}
            ops={ops}
          />
        </div>
        {!runtime.sidebarCollapsed && <ColumnHandle column="side" layout={runtime.layout} />}
        {!runtime.contextPanelCollapsed && <ColumnHandle column="ctx" layout={runtime.layout} />}
        {ui.workspacePopover.open && (
          <WorkdirPop
            anchor={ui.workspacePopover.anchor}
            recent={state.settings?.recentWorkspaces ?? NO_RECENT}
            current={runtime.workspaceDir}
            onPick={ops.chooseWorkspace}
            onBrowse={pickWorkspace}
            onClose={ops.closeWorkspacePopover}
          />
        )}
        {/* Mount points: the command palette (ui.paletteOpen) and the settings dialog
            (ui.settingsDialog, only once state.settings is known). */}
        {ui.settingsDialog.open && state.settings && (
          <SettingsModal
            page={ui.settingsDialog.page}
            state={state}
            settings={state.settings}
            workspaceDir={runtime.workspaceDir}
            ops={ops}
            active={runtime.focused}
          />
        )}
        {/* Surfaces register with useSurface so Escape closes them before it can stop the turn (ui/common/surface-stack.ts). */}
        <CommandPalette open={palette.open} onClose={ops.closePalette} commands={palette.commands} />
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
