// The panel layout that the root shares with every tab (collapse flags and
// the thread width limit). Until the root hands one over, each tab keeps its
// own collapse flags.

export interface TabLayout {
  sidebarCollapsed: boolean;
  contextPanelCollapsed: boolean;
  toggleSidebar: () => void;
  toggleContextPanel: () => void;
  /** Published as `--thread-max-width` and `--composer-max-width`; the views' fallbacks apply when absent. */
  threadMaxWidth?: number;
  /** The side columns' widths in pixels, from their resize handles. */
  sideWidth?: number;
  ctxWidth?: number;
  /** A column is being dragged wider or narrower: widths follow the pointer without animation. */
  dragging?: boolean;
  /** Starts dragging a side column's edge from the pointer's window x. */
  startResize?: (column: "side" | "ctx", clientX: number) => void;
}
