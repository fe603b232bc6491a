import { beforeEach, describe, expect, it } from "vitest";
import { act, renderHook } from "@testing-library/react";
import { collapseStep, useAutoCollapse, type CollapseAction, type CollapseState } from "./use-auto-collapse";

const KEY = "veldrane.ctxCollapsed";

describe("collapseStep", () => {
  const openUser: CollapseState = { collapsed: false, source: "user" };
  const byUser: CollapseState = { collapsed: true, source: "user" };
  const byLayout: CollapseState = { collapsed: true, source: "layout" };

  it.each<[string, CollapseState, CollapseAction, CollapseState]>([
    ["toggle opens", byLayout, "toggle", openUser],
    ["toggle folds", openUser, "toggle", byUser],
    ["require folds an open panel for the layout", openUser, "require", byLayout],
    ["require keeps a user fold as the user's", byUser, "require", byUser],
    ["release opens a layout fold", byLayout, "release", openUser],
    ["release leaves a user fold alone", byUser, "release", byUser],
    ["release leaves an open panel alone", openUser, "release", openUser],
  ])("%s", (_name, from, action, to) => {
    expect(collapseStep(from, action)).toEqual(to);
  });
});

describe("useAutoCollapse", () => {
  beforeEach(() => localStorage.clear());

  it.each([
    ["1", true],
    ["0", false],
    ["true", false],
    [null, false],
  ])("stored %s starts collapsed=%s", (stored, collapsed) => {
    if (stored !== null) localStorage.setItem(KEY, stored);
    const { result } = renderHook(() => useAutoCollapse(KEY));
    expect(result.current.collapsed).toBe(collapsed);
  });

  it("stores only the user's toggles", () => {
    const { result } = renderHook(() => useAutoCollapse(KEY));
    act(() => result.current.requireCollapsed());
    expect(result.current.collapsed).toBe(true);
    expect(localStorage.getItem(KEY)).toBeNull();

    act(() => result.current.releaseCollapsed());
    expect(result.current.collapsed).toBe(false);

    act(() => result.current.toggle());
    expect(localStorage.getItem(KEY)).toBe("1");
    act(() => result.current.releaseCollapsed());
    expect(result.current.collapsed).toBe(true);
    act(() => result.current.toggle());
    expect(localStorage.getItem(KEY)).toBe("0");
  });
});
