import type { RegisterDispatch } from "./controller";
import type { AgentLink, TabMeta } from "./state";

/** What the root hands every tab runtime. */
export interface TabRuntimeProps {
  tabId: string;
  /** Only the focused tab is shown and reacts to window-wide keys. */
  focused: boolean;
  registerDispatch: RegisterDispatch;
  /** Opens a new tab (`tab_open`). */
  onNewTab: () => void;
  /** Closes this tab; does nothing while it is the only one. */
  onCloseTab: () => void;
  /** Closes the given tab, e.g. from the tab bar. */
  closeTab: (tabId: string) => void;
  canCloseTab: boolean;
  tabs: readonly TabMeta[];
  focusedTabId: string;
  setFocusedTabId: (tabId: string) => void;
  /** The agent process as the root sees it; absent where there is no root (some tests). */
  agent?: AgentLink;
  /** "Restart agent": stops the agent if it still runs and starts a new one. */
  restartAgent?: () => void;
}
