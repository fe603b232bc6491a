// What the root shows: the tab list in announcement order, the focused tab
// and the start-up failure. Changed only by `reduceRoot`.

import type { StartupFailureState } from "../ui/frame/startup-failure";

export interface TabMeta {
  id: string;
  /** From `$tab_opened`, then kept in step with the tab's `$settings`. */
  workspaceDir?: string;
}

export interface RootState {
  tabs: TabMeta[];
  /** The focused tab's id, or "" when none is focused. */
  focusedTabId: string;
  failure: StartupFailureState | null;
}

export type RootAction =
  | { t: "tab_opened"; id: string; workspaceDir?: string; active?: boolean }
  | { t: "tab_closed"; id: string }
  | { t: "tab_workspace"; id: string; workspaceDir?: string }
  | { t: "focus"; id: string }
  | { t: "failure"; failure: StartupFailureState | null };

export const initialRootState: RootState = { tabs: [], focusedTabId: "", failure: null };

export function reduceRoot(state: RootState, action: RootAction): RootState {
  switch (action.t) {
    case "tab_opened": {
      const known = state.tabs.some((tab) => tab.id === action.id);
      // A repeated announcement (after a resync) adds nothing but may still
      // move the focus when the agent marks the tab active.
      const tabs = known
        ? state.tabs
        : [...state.tabs, action.workspaceDir === undefined ? { id: action.id } : { id: action.id, workspaceDir: action.workspaceDir }];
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
