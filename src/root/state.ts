// What the root shows: the tab list in announcement order, the focused tab
// and the start-up failure. Changed only by `reduceRoot`.

import type { StartupFailureState } from "../ui/frame/startup-failure";

export interface TabMeta {
  id: string;
  /** From `$tab_opened`, then kept in step with the tab's `$settings`. */
  workspaceDir?: string;
  /**
   * What React keys the tab's runtime by; the first id it had. A restarted
   * agent may give an open tab a new id, and the runtime, with its
   * conversation and draft, must live on under it.
   */
  key?: string;
  /** A restarted agent did not bring this tab back: it is kept for what it shows, and closed here alone. */
  lost?: boolean;
}

/**
 * The agent process as the root sees it. "online" once a started agent
 * announced its tabs; "restarting" from its end until the next one does
 * (`attempt` 0 for a restart the user asked for, else the automatic try);
 * "stopped" when it is not started again by itself, with what to show.
 */
export type AgentLink =
  | { status: "starting" }
  | { status: "online" }
  | { status: "restarting"; attempt: number }
  | { status: "stopped"; reason: "crash_loop" | "early_exit" | "spawn_failed"; details: string[] };

/** What the status bar shows: the agent answers, or it does not (ended, restarting). */
export type AgentConnection = "online" | "offline";

export function agentConnection(link: AgentLink): AgentConnection {
  return link.status === "online" ? "online" : "offline";
}

export interface RootState {
  tabs: TabMeta[];
  /** The focused tab's id, or "" when none is focused. */
  focusedTabId: string;
  failure: StartupFailureState | null;
  agent: AgentLink;
}

export type RootAction =
  | { t: "tab_opened"; id: string; workspaceDir?: string; active?: boolean }
  | { t: "tab_closed"; id: string }
  | { t: "tab_workspace"; id: string; workspaceDir?: string }
  | { t: "focus"; id: string }
  | { t: "failure"; failure: StartupFailureState | null }
  | { t: "agent"; agent: AgentLink }
  /** The open tab `from` is the restarted agent's tab `to`. */
  | { t: "tab_rekey"; from: string; to: string }
  | { t: "tab_lost"; id: string };

export const initialRootState: RootState = { tabs: [], focusedTabId: "", failure: null, agent: { status: "starting" } };

export function reduceRoot(state: RootState, action: RootAction): RootState {
  switch (action.t) {
    case "tab_opened": {
      const at = state.tabs.findIndex((tab) => tab.id === action.id);
      // A repeated announcement (after a resync) adds nothing but may still
      // move the focus when the agent marks the tab active; a lost tab
      // announced again is back.
      let tabs = state.tabs;
      if (at < 0) {
        tabs = [...state.tabs, action.workspaceDir === undefined ? { id: action.id } : { id: action.id, workspaceDir: action.workspaceDir }];
      } else if (state.tabs[at].lost) {
        const { lost: _lost, ...found } = state.tabs[at];
        tabs = state.tabs.slice();
        tabs[at] = found;
      }
      const focusedTabId = action.active === true || state.focusedTabId === "" ? action.id : state.focusedTabId;
      return tabs === state.tabs && focusedTabId === state.focusedTabId ? state : { ...state, tabs, focusedTabId };
    }
    case "tab_closed": {
      if (!state.tabs.some((tab) => tab.id === action.id)) return state;
      const tabs = state.tabs.filter((tab) => tab.id !== action.id);
      // The first remaining tab, not a neighbour: the focus lands somewhere predictable.
      const focusedTabId = state.focusedTabId === action.id ? (tabs[0]?.id ?? "") : state.focusedTabId;
      return { ...state, tabs, focusedTabId };
    }
    case "tab_workspace": {
      const at = state.tabs.findIndex((tab) => tab.id === action.id);
      if (at < 0 || state.tabs[at].workspaceDir === action.workspaceDir) return state;
      const tabs = state.tabs.slice();
      tabs[at] = { ...tabs[at], workspaceDir: action.workspaceDir };
      return { ...state, tabs };
    }
    case "focus":
      if (action.id === state.focusedTabId || !state.tabs.some((tab) => tab.id === action.id)) return state;
      return { ...state, focusedTabId: action.id };
    case "failure":
      return action.failure === state.failure ? state : { ...state, failure: action.failure };
    case "agent":
      return action.agent === state.agent ? state : { ...state, agent: action.agent };
    case "tab_rekey": {
      const at = state.tabs.findIndex((tab) => tab.id === action.from);
      if (at < 0 || action.from === action.to || state.tabs.some((tab) => tab.id === action.to)) return state;
      const tabs = state.tabs.slice();
      const { lost: _lost, ...tab } = tabs[at];
      tabs[at] = { ...tab, id: action.to, key: tab.key ?? tab.id };
      const focusedTabId = state.focusedTabId === action.from ? action.to : state.focusedTabId;
      return { ...state, tabs, focusedTabId };
    }
    case "tab_lost": {
      const at = state.tabs.findIndex((tab) => tab.id === action.id);
      if (at < 0 || state.tabs[at].lost) return state;
      const tabs = state.tabs.slice();
      tabs[at] = { ...tabs[at], lost: true };
      return { ...state, tabs };
    }
  }
}

/** The tab after (or before, with `step` -1) the focused one, wrapping round; "" when there is nothing to move to. */
export function cycleFocus(state: RootState, step: 1 | -1): string {
  const n = state.tabs.length;
  if (n < 2) return "";
  const at = state.tabs.findIndex((tab) => tab.id === state.focusedTabId);
  if (at < 0) return state.tabs[0].id;
  return state.tabs[(at + step + n) % n].id;
}
