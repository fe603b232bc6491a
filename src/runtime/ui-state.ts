// What a tab holds besides its conversation: the composer's draft, which
// dialogs and popovers are open, and the request an abort may give back.
// Changed only through `reduceTabUi`, so views compare by identity.

/** Where the workspace popover opens, in pixels; none opens it at its default place. */
export interface PopoverAnchor {
  top?: number;
  bottom?: number;
  left: number;
}

/** The pages of the settings dialog. */
export type SettingsPage = "general" | "models" | "mcp" | "skills" | "memory" | "rules" | "billing" | "shortcuts";

export interface TabUiState {
  draft: string;
  workspacePopover: { open: boolean; anchor: PopoverAnchor | null };
  settingsDialog: { open: boolean; page: SettingsPage };
  jobsOpen: boolean;
  aboutOpen: boolean;
  paletteOpen: boolean;
  /** The find bar over the thread; `findRequest` counts the times it was asked for, so asking again focuses its field. */
  findOpen: boolean;
  findRequest: number;
  /**
   * The side panels' collapse flags, used only while the root does not hand
   * the tab a shared layout.
   */
  sidebarCollapsed: boolean;
  contextPanelCollapsed: boolean;
  /** The text of the running request that an abort may give back, or null. */
  abortCandidate: string | null;
  /** When the current busy period began (epoch ms), null while idle; the composer's clock counts from it. */
  busySince: number | null;
  /** When the agent last said anything to a turn that has heard nothing since for the stall limit; null otherwise. */
  stalledSince: number | null;
}

export const initialTabUiState: TabUiState = {
  draft: "",
  workspacePopover: { open: false, anchor: null },
  settingsDialog: { open: false, page: "general" },
  jobsOpen: false,
  aboutOpen: false,
  paletteOpen: false,
  findOpen: false,
  findRequest: 0,
  sidebarCollapsed: false,
  contextPanelCollapsed: false,
  abortCandidate: null,
  busySince: null,
  stalledSince: null,
};

export type TabUiAction =
  | { t: "set_draft"; draft: string }
  | { t: "set_abort_candidate"; candidate: string | null }
  | { t: "busy_since"; at: number | null }
  | { t: "stalled"; since: number | null }
  | { t: "workspace_popover"; open: boolean; anchor?: PopoverAnchor | null }
  | { t: "settings_dialog"; open: boolean; page?: SettingsPage }
  | { t: "jobs"; open: boolean }
  | { t: "about"; open: boolean }
  | { t: "palette"; open: boolean }
  | { t: "find"; open: boolean }
  | { t: "sidebar"; collapsed: boolean }
  | { t: "context_panel"; collapsed: boolean };

/** The next state; the same object when nothing changed. */
export function reduceTabUi(state: TabUiState, action: TabUiAction): TabUiState {
  switch (action.t) {
    case "set_draft":
      return state.draft === action.draft ? state : { ...state, draft: action.draft };
    case "set_abort_candidate":
      return state.abortCandidate === action.candidate ? state : { ...state, abortCandidate: action.candidate };
    case "busy_since":
      return state.busySince === action.at ? state : { ...state, busySince: action.at };
    case "stalled":
      return state.stalledSince === action.since ? state : { ...state, stalledSince: action.since };
    case "workspace_popover": {
      const anchor = action.open ? (action.anchor ?? null) : state.workspacePopover.anchor;
      if (state.workspacePopover.open === action.open && state.workspacePopover.anchor === anchor) return state;
      return { ...state, workspacePopover: { open: action.open, anchor } };
    }
    case "settings_dialog": {
      const page = action.page ?? state.settingsDialog.page;
      if (state.settingsDialog.open === action.open && state.settingsDialog.page === page) return state;
      return { ...state, settingsDialog: { open: action.open, page } };
    }
    case "jobs":
      return state.jobsOpen === action.open ? state : { ...state, jobsOpen: action.open };
    case "about":
      return state.aboutOpen === action.open ? state : { ...state, aboutOpen: action.open };
    case "palette":
      return state.paletteOpen === action.open ? state : { ...state, paletteOpen: action.open };
    case "find":
      if (action.open) return { ...state, findOpen: true, findRequest: state.findRequest + 1 };
      return state.findOpen ? { ...state, findOpen: false } : state;
    case "sidebar":
      return state.sidebarCollapsed === action.collapsed ? state : { ...state, sidebarCollapsed: action.collapsed };
    case "context_panel":
      return state.contextPanelCollapsed === action.collapsed
        ? state
        : { ...state, contextPanelCollapsed: action.collapsed };
  }
}

export interface TabUiStore {
  get(): TabUiState;
  dispatch(action: TabUiAction): void;
  subscribe(listener: () => void): () => void;
}

export function createTabUiStore(initial: TabUiState = initialTabUiState): TabUiStore {
  let state = initial;
  const listeners = new Set<() => void>();
  return {
    get: () => state,
    dispatch(action) {
      const next = reduceTabUi(state, action);
      if (next === state) return;
      state = next;
      for (const listener of [...listeners]) listener();
    },
    subscribe(listener) {
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },
  };
}
