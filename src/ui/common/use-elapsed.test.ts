import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, renderHook } from "@testing-library/react";
import { fmtElapsed, nextTickIn, useElapsed } from "./use-elapsed";

describe("fmtElapsed", () => {
  it.each([
    [0, "0.0s"],
    [3200, "3.2s"],
    [3249, "3.2s"],
    [9960, "9.9s"],
    [10_000, "10s"],
    [12_900, "12s"],
    [125_000, "125s"],
  ])("%i ms reads %s", (ms, text) => {
    expect(fmtElapsed(ms)).toBe(text);
  });
});

describe("nextTickIn: the clock wakes when its text changes", () => {
  it.each([
    [0, 100],
    [3249, 51],
    [9950, 50],
    [10_000, 1000],
    [12_900, 100],
    [125_001, 999],
  ])("at %i ms, in %i ms", (ms, wait) => {
    expect(nextTickIn(ms)).toBe(wait);
  });
});

describe("useElapsed", () => {
  beforeEach(() => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "performance", "Date"] });
  });
  afterEach(() => vi.useRealTimers());

  it("counts from the moment it became active and drops to 0 when it stops", () => {
    const { result, rerender } = renderHook(({ active }) => useElapsed(active), { initialProps: { active: false } });
    expect(result.current).toBe(0);
    rerender({ active: true });
    act(() => vi.advanceTimersByTime(800));
    expect(result.current).toBeGreaterThanOrEqual(800);
    expect(result.current).toBeLessThan(900);
    rerender({ active: false });
    expect(result.current).toBe(0);
    // The timer is gone: nothing changes any more.
    act(() => vi.advanceTimersByTime(800));
    expect(result.current).toBe(0);
  });

  it("past ten seconds, wakes once a second", () => {
    const start = Date.now() - 20_000;
    let renders = 0;
    const { result } = renderHook(() => {
      renders++;
      return useElapsed(true, start);
    });
    const seen = new Set<string>();
    const before = renders;
    for (let i = 0; i < 30; i++) {
      act(() => vi.advanceTimersByTime(100));
      seen.add(fmtElapsed(result.current));
    }
    expect([...seen]).toEqual(["20s", "21s", "22s", "23s"]);
    // One render per second shown, not one per tenth.
    expect(renders - before).toBeLessThanOrEqual(4);
  });

  it("counts from a given start time", () => {
    const start = Date.now() - 5000;
    const { result } = renderHook(() => useElapsed(true, start));
    act(() => vi.advanceTimersByTime(200));
    expect(result.current).toBeGreaterThanOrEqual(5200);
    expect(result.current).toBeLessThan(5300);
  });
});
