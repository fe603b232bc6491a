// The collapsed flag of one side panel, folded either by the user or by the
// window getting too narrow. Only the user's choice is remembered; a panel the
// layout folded opens again by itself when there is room.
import { useCallback, useState } from "react";

export type CollapseSource = "user" | "layout";

export interface CollapseState {
  collapsed: boolean;
  source: CollapseSource;
}

export type CollapseAction = "toggle" | "require" | "release";

/** The next state; the same object when nothing changes. */
export function collapseStep(state: CollapseState, action: CollapseAction): CollapseState {
  switch (action) {
    case "toggle":
      return { collapsed: !state.collapsed, source: "user" };
    case "require":
      return state.collapsed ? state : { collapsed: true, source: "layout" };
    case "release":
      return state.collapsed && state.source === "layout" ? { collapsed: false, source: "user" } : state;
  }
}

/** Collapsed exactly when "1" is stored; anything else, or no storage, counts as open. */
export function readCollapsed(storageKey: string): boolean {
  try {
    return localStorage.getItem(storageKey) === "1";
  } catch {
    return false;
  }
}

function storeCollapsed(storageKey: string, collapsed: boolean): void {
  try {
    localStorage.setItem(storageKey, collapsed ? "1" : "0");
  } catch {
    // Storage unavailable: the choice lasts for this run only.
  }
}

export interface AutoCollapse {
  collapsed: boolean;
  /** The user's toggle: flips the flag and remembers the choice. */
  toggle: () => void;
  /** The layout needs the room; nothing is stored. */
  requireCollapsed: () => void;
  /** The layout has room again; a panel the user folded stays folded. */
  releaseCollapsed: () => void;
}

export function useAutoCollapse(storageKey: string): AutoCollapse {
  const [state, setState] = useState<CollapseState>(() => ({ collapsed: readCollapsed(storageKey), source: "user" }));

  const toggle = useCallback(() => {
    setState((s) => {
      const next = collapseStep(s, "toggle");
      storeCollapsed(storageKey, next.collapsed);
      return next;
    });
  }, [storageKey]);
  const requireCollapsed = useCallback(() => setState((s) => collapseStep(s, "require")), []);
  const releaseCollapsed = useCallback(() => setState((s) => collapseStep(s, "release")), []);

  return { collapsed: state.collapsed, toggle, requireCollapsed, releaseCollapsed };
}
