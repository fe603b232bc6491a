import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, renderHook } from "@testing-library/react";
import { fmtElapsed, useElapsed } from "./use-elapsed";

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

describe("useElapsed", () => {
  beforeEach(() => {
    vi.useFakeTimers({ toFake: ["setInterval", "clearInterval", "performance", "Date"] });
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

  it("counts from a given start time", () => {
    const start = Date.now() - 5000;
    const { result } = renderHook(() => useElapsed(true, start));
    act(() => vi.advanceTimersByTime(160));
    expect(result.current).toBeGreaterThanOrEqual(5160);
    expect(result.current).toBeLessThan(5240);
  });
});
