// How wide the thread column may be, and which side panels the window's width
// leaves room for.
import { useEffect, useMemo, useRef, useState } from "react";
import { useAutoCollapse } from "./use-auto-collapse";

/** Below this width the sidebar gives way too. */
export const LEFT_SIDEBAR_COLLAPSE_WIDTH = 760;
/** Below this width the context panel gives way. */
export const RIGHT_SIDEBAR_COLLAPSE_WIDTH = 1120;

const MIN_THREAD_WIDTH = 580;
const MAX_THREAD_WIDTH = 1120;
// Breathing room between the column and the panels beside it.
const THREAD_GUTTER = 80;

/**
 * The thread column's width limit for a viewport `viewportWidth` wide with a
 * visible sidebar `sidebarWidth` and context panel `contextWidth` wide (0 for
 * a collapsed panel).
 */
export function getThreadMaxWidth(viewportWidth: number, sidebarWidth: number, contextWidth: number): number {
  return Math.max(MIN_THREAD_WIDTH, Math.min(viewportWidth - sidebarWidth - contextWidth - THREAD_GUTTER, MAX_THREAD_WIDTH));
}

export type LayoutStage = "narrow" | "compact" | "wide";

export function stageForWidth(width: number): LayoutStage {
  if (width < LEFT_SIDEBAR_COLLAPSE_WIDTH) return "narrow";
  if (width < RIGHT_SIDEBAR_COLLAPSE_WIDTH) return "compact";
  return "wide";
}

export type PanelDemand = "require" | "release";

export interface StageDemands {
  sidebar?: PanelDemand;
  context?: PanelDemand;
}

/**
 * What entering `next` asks of the panels, coming from `previous` (null at
 * start); null when the stage did not change. Coming down from narrow keeps a
 * context panel the user opened there, so only wide or a fresh start folds it.
 */
export function stageDemands(previous: LayoutStage | null, next: LayoutStage): StageDemands | null {
  if (previous === next) return null;
  switch (next) {
    case "narrow":
      return { sidebar: "require", context: "require" };
    case "compact":
      return previous === "wide" || previous === null
        ? { sidebar: "release", context: "require" }
        : { sidebar: "release" };
    case "wide":
      return { sidebar: "release", context: "release" };
  }
}

/** The part of a panel collapse controller that the layout drives. */
export interface LayoutDrivenPanel {
  requireCollapsed: () => void;
  releaseCollapsed: () => void;
}

function apply(panel: LayoutDrivenPanel, demand: PanelDemand | undefined): void {
  if (demand === "require") panel.requireCollapsed();
  else if (demand === "release") panel.releaseCollapsed();
}

function viewportWidth(): number {
  return typeof window === "undefined" ? 0 : window.innerWidth;
}

/**
 * Evaluates the stage at start and on every window resize (at most once per
 * animation frame), folding and unfolding the panels when the stage changes.
 * Returns the viewport width, for `getThreadMaxWidth`.
 */
export function useResponsiveStages(sidebar: LayoutDrivenPanel, context: LayoutDrivenPanel): number {
  const [width, setWidth] = useState(viewportWidth);
  const panels = useRef({ sidebar, context });
  panels.current = { sidebar, context };

  useEffect(() => {
    let last: LayoutStage | null = null;
    let frame = 0;
    const evaluate = () => {
      frame = 0;
      const w = viewportWidth();
      setWidth(w);
      const next = stageForWidth(w);
      const demands = stageDemands(last, next);
      last = next;
      if (!demands) return;
      apply(panels.current.sidebar, demands.sidebar);
      apply(panels.current.context, demands.context);
    };
    const onResize = () => {
      if (frame) cancelAnimationFrame(frame);
      frame = requestAnimationFrame(evaluate);
    };
    evaluate();
    window.addEventListener("resize", onResize);
    return () => {
      window.removeEventListener("resize", onResize);
      if (frame) cancelAnimationFrame(frame);
    };
  }, []);

  return width;
}

export const SIDEBAR_COLLAPSED_KEY = "veldrane.sideCollapsed";
export const CONTEXT_COLLAPSED_KEY = "veldrane.ctxCollapsed";

export interface WindowLayout {
  sidebarCollapsed: boolean;
  contextPanelCollapsed: boolean;
  /** The user's toggles (title bar buttons, Ctrl+B, Ctrl+Alt+B). */
  toggleSidebar: () => void;
  toggleContextPanel: () => void;
  threadMaxWidth: number;
  sideWidth: number;
  ctxWidth: number;
}

/**
 * The window's panel layout, shared by every tab: both collapse controllers,
 * the responsive stages, and the thread width limit for panels `sideWidth`
 * and `ctxWidth` wide when open (from their resize handles).
 */
export function useWindowLayout(sideWidth: number, ctxWidth: number): WindowLayout {
  const sidebar = useAutoCollapse(SIDEBAR_COLLAPSED_KEY);
  const context = useAutoCollapse(CONTEXT_COLLAPSED_KEY);
  const viewport = useResponsiveStages(sidebar, context);
  const threadMaxWidth = getThreadMaxWidth(viewport, sidebar.collapsed ? 0 : sideWidth, context.collapsed ? 0 : ctxWidth);
  return useMemo(
    () => ({
      sidebarCollapsed: sidebar.collapsed,
      contextPanelCollapsed: context.collapsed,
      toggleSidebar: sidebar.toggle,
      toggleContextPanel: context.toggle,
      threadMaxWidth,
      sideWidth,
      ctxWidth,
    }),
    [sidebar.collapsed, context.collapsed, sidebar.toggle, context.toggle, threadMaxWidth, sideWidth, ctxWidth],
  );
}
