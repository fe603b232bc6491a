import { describe, expect, it } from "vitest";
import { act, renderHook } from "@testing-library/react";
import {
  CONTEXT_COLLAPSED_KEY,
  getThreadMaxWidth,
  stageDemands,
  stageForWidth,
  useResponsiveStages,
  useWindowLayout,
  type LayoutStage,
} from "./layout";
import { collapseStep, type CollapseState } from "./use-auto-collapse";

describe("getThreadMaxWidth", () => {
  it.each([
    // 1000 wide, 244 sidebar, context collapsed: 1000 − 244 − 0 − 80.
    [1000, 244, 0, 676],
    // Narrow: both panels collapsed, the column keeps its minimum.
    [600, 0, 0, 580],
    [1600, 0, 0, 1120],
    [1400, 244, 300, 776],
    [900, 244, 300, 580],
  ])("W=%i S=%i C=%i gives %i", (w, s, c, expected) => {
    expect(getThreadMaxWidth(w, s, c)).toBe(expected);
  });
});

describe("responsive stages", () => {
  it.each([
    [0, "narrow"],
    [759, "narrow"],
    [760, "compact"],
    [1119, "compact"],
    [1120, "wide"],
  ] as const)("width %i is %s", (w, stage) => {
    expect(stageForWidth(w)).toBe(stage);
  });

  it.each<[LayoutStage | null, LayoutStage, ReturnType<typeof stageDemands>]>([
    [null, "narrow", { sidebar: "require", context: "require" }],
    [null, "compact", { sidebar: "release", context: "require" }],
    [null, "wide", { sidebar: "release", context: "release" }],
    ["wide", "compact", { sidebar: "release", context: "require" }],
    // Coming up from narrow keeps a context panel the user opened there.
    ["narrow", "compact", { sidebar: "release" }],
    ["compact", "wide", { sidebar: "release", context: "release" }],
    ["compact", "narrow", { sidebar: "require", context: "require" }],
    ["compact", "compact", null],
  ])("%s → %s", (from, to, demands) => {
    expect(stageDemands(from, to)).toEqual(demands);
  });

  /** The panels as the controllers would hold them, driven only by the layout's demands. */
  function panels(sidebar: CollapseState, context: CollapseState) {
    const state = { sidebar, context };
    const driven = (name: "sidebar" | "context") => ({
      requireCollapsed: () => (state[name] = collapseStep(state[name], "require")),
      releaseCollapsed: () => (state[name] = collapseStep(state[name], "release")),
    });
    return { state, sidebar: driven("sidebar"), context: driven("context") };
  }

  function resize(width: number) {
    Object.defineProperty(window, "innerWidth", { configurable: true, value: width });
    window.dispatchEvent(new Event("resize"));
  }

  async function nextFrame() {
    await act(() => new Promise<void>((resolve) => requestAnimationFrame(() => resolve())));
  }

  it("folds the context panel below 1120 px and opens it again above, but not one the user folded", async () => {
    Object.defineProperty(window, "innerWidth", { configurable: true, value: 1300 });
    const open: CollapseState = { collapsed: false, source: "user" };
    const p = panels(open, open);
    const { result } = renderHook(() => useResponsiveStages(p.sidebar, p.context));
    expect(result.current).toBe(1300);

    resize(1000);
    await nextFrame();
    expect(result.current).toBe(1000);
    expect(p.state.context).toEqual({ collapsed: true, source: "layout" });
    expect(p.state.sidebar.collapsed).toBe(false);

    resize(1300);
    await nextFrame();
    expect(p.state.context.collapsed).toBe(false);

    // The user folds it by hand; the layout's release leaves it folded.
    p.state.context = collapseStep(p.state.context, "toggle");
    resize(1000);
    await nextFrame();
    resize(1300);
    await nextFrame();
    expect(p.state.context).toEqual({ collapsed: true, source: "user" });
  });

  it("going from narrow to compact keeps a context panel the user opened while narrow", async () => {
    Object.defineProperty(window, "innerWidth", { configurable: true, value: 600 });
    const open: CollapseState = { collapsed: false, source: "user" };
    const p = panels(open, open);
    renderHook(() => useResponsiveStages(p.sidebar, p.context));
    expect(p.state.sidebar.collapsed && p.state.context.collapsed).toBe(true);

    p.state.context = collapseStep(p.state.context, "toggle");
    resize(900);
    await nextFrame();
    expect(p.state.context.collapsed).toBe(false);
    expect(p.state.sidebar.collapsed).toBe(false);
  });
});

describe("useWindowLayout", () => {
  it("gives 676 px at 1000 px with a 244 px sidebar, folding the context panel; 580 px at 600 px", async () => {
    localStorage.clear();
    Object.defineProperty(window, "innerWidth", { configurable: true, value: 1000 });
    const { result } = renderHook(() => useWindowLayout(244, 300));
    expect(result.current).toMatchObject({ sidebarCollapsed: false, contextPanelCollapsed: true, threadMaxWidth: 676 });

    Object.defineProperty(window, "innerWidth", { configurable: true, value: 600 });
    window.dispatchEvent(new Event("resize"));
    await act(() => new Promise<void>((resolve) => requestAnimationFrame(() => resolve())));
    expect(result.current).toMatchObject({ sidebarCollapsed: true, contextPanelCollapsed: true, threadMaxWidth: 580 });
    // The layout's folds are not the user's choice: nothing is stored.
    expect(localStorage.getItem(CONTEXT_COLLAPSED_KEY)).toBeNull();
  });
});
