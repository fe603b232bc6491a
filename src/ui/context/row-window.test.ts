import { describe, expect, it } from "vitest";
import { rowOffsets, visibleRange } from "./row-window";

describe("visibleRange", () => {
  // Rows of 10, 20, 10, 20 px: tops 0, 10, 30, 40; the list is 60 px high.
  const offsets = rowOffsets([10, 20, 10, 20]);

  it("adds up the heights", () => {
    expect(offsets).toEqual([0, 10, 30, 40, 60]);
  });

  it.each([
    [0, 10, { start: 0, end: 1 }],
    [0, 11, { start: 0, end: 2 }],
    [9, 31, { start: 0, end: 3 }],
    [10, 30, { start: 1, end: 2 }],
    [35, 1000, { start: 2, end: 4 }],
    [-500, -1, { start: 0, end: 0 }],
    [-500, 5, { start: 0, end: 1 }],
    [60, 100, { start: 4, end: 4 }],
  ])("pixels [%s, %s) show rows %j", (from, to, expected) => {
    expect(visibleRange(offsets, from, to)).toEqual(expected);
  });

  it("finds its place in a long list", () => {
    const long = rowOffsets(Array.from({ length: 100_000 }, (_, i) => (i % 2 ? 36 : 24)));
    expect(visibleRange(long, 3_000_000 - 1, 3_000_000 + 60)).toEqual({ start: 99_999, end: 100_000 });
    expect(visibleRange(long, 600, 660)).toEqual({ start: 20, end: 22 });
  });
});
