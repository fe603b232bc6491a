// The tab runtime as React sees it: the tab's state and its own UI state, the
// stable operations, and the values the views derive from them.

import { useEffect, useLayoutEffect, useMemo, useState, useSyncExternalStore } from "react";
import { useLang } from "../i18n";
import type { EditMode, ReasoningEffort } from "../protocol";
import type { TabRuntimeProps } from "../root/runtime-props";
import { agentConnection, type AgentConnection, type AgentLink } from "../root/state";
import { useTabStore } from "../root/use-tab-store";
import { sessionTitle } from "./session-title";
import type { State } from "../state";
import type { ToastStore } from "../ui/common/toast-store";
import { TabController, type TabControllerDeps, type TabControllerInputs } from "./controller";
import type { TabLayout } from "./layout";
import type { TabOperations } from "./operations";
import type { TabUiState } from "./ui-state";

/** The composer's values before the agent has reported any settings. */
export const DEFAULT_MODEL_LABEL = "deepseek-v4-flash";
export const DEFAULT_EFFORT: ReasoningEffort = "high";
export const DEFAULT_EDIT_MODE: EditMode = "review";

export interface TabRuntimeInputs extends TabRuntimeProps {
  /** The root's shared panel layout, once it has one. */
  layout?: TabLayout;
}

export interface TabRuntime {
  tabId: string;
  focused: boolean;
  state: State;
  ui: TabUiState;
  ops: TabOperations;
  toast: ToastStore;
  /** The tab's workspace: the agent's setting, else what the tab list knows. */
  workspaceDir?: string;
  sessionTitle: string;
  /** "Skill · " and the skill's name while a skill runs, else "Reasoning". */
  busyLabel: string;
  modelLabel: string;
  effort: ReasoningEffort;
  editMode: EditMode;
  hasMessages: boolean;
  /** More than one tab is open. */
  canCloseTab: boolean;
  sidebarCollapsed: boolean;
  contextPanelCollapsed: boolean;
  /** The root's shared layout, when it hands one over. */
  layout?: TabLayout;
  /** Gives the controller the tab's root element, where an unregistered composer is found. */
  setRootElement: (element: HTMLElement | null) => void;
  /** The agent process: running, restarting, or stopped with its last words. */
  agent: AgentLink;
  /** For the status bar's dot: "offline" while the agent is down or restarting. */
  connection: AgentConnection;
  /** A restarted agent did not bring this tab back; it can only be read and closed. */
  lost: boolean;
}

const ONLINE: AgentLink = { status: "online" };

export function useTabRuntime(props: TabRuntimeInputs, deps?: TabControllerDeps): TabRuntime {
  const [state, store] = useTabStore(props.tabId, props.registerDispatch);
  const meta = props.tabs.find((tab) => tab.id === props.tabId);
  const metaWorkspace = meta?.workspaceDir;
  const agent = props.agent ?? ONLINE;
  const inputs: TabControllerInputs = {
    tabId: props.tabId,
    focused: props.focused,
    workspaceDir: metaWorkspace,
    onNewTab: props.onNewTab,
    onCloseTab: props.onCloseTab,
    closeTab: props.closeTab,
    setFocusedTabId: props.setFocusedTabId,
    layout: props.layout,
    restartAgent: props.restartAgent,
  };
  const [controller] = useState(() => new TabController(store, inputs, deps));

  // Before effects, so operations called from the first effects see this render's inputs.
  useLayoutEffect(() => controller.setInputs(inputs));
  useEffect(() => controller.attach(), [controller]);
  useEffect(() => () => controller.toast.dispose(), [controller]);
  useEffect(() => {
    if (!props.focused) return;
    window.addEventListener("keydown", controller.handleKey);
    return () => window.removeEventListener("keydown", controller.handleKey);
  }, [controller, props.focused]);

  const ui = useSyncExternalStore(controller.ui.subscribe, controller.ui.get);
  const lang = useLang();
  const workspaceDir = state.settings?.workspaceDir ?? metaWorkspace;
  const title = useMemo(
    () => sessionTitle(state, workspaceDir),
    // The title reads only these parts; `lang` changes its words.
    [state.currentSession, state.sessions, state.messages, workspaceDir, lang],
  );

  return {
    tabId: props.tabId,
    focused: props.focused,
    state,
    ui,
    ops: controller.ops,
    toast: controller.toast,
    workspaceDir,
    sessionTitle: title,
    busyLabel: state.activeSkill ? `Skill · ${state.activeSkill.name}` : "Reasoning",
    modelLabel: state.settings?.model ?? DEFAULT_MODEL_LABEL,
    effort: state.settings?.reasoningEffort ?? DEFAULT_EFFORT,
    editMode: state.settings?.editMode ?? DEFAULT_EDIT_MODE,
    hasMessages: state.messages.length > 0,
    canCloseTab: props.canCloseTab,
    sidebarCollapsed: props.layout?.sidebarCollapsed ?? ui.sidebarCollapsed,
    contextPanelCollapsed: props.layout?.contextPanelCollapsed ?? ui.contextPanelCollapsed,
    layout: props.layout,
    setRootElement: controller.setRootElement,
    agent,
    connection: agentConnection(agent),
    lost: meta?.lost === true,
  };
}
