import { describe, expect, it } from "vitest";
import type { ChatMessage } from "../../state";
import { estimateItemHeight } from "./item-height";
import { itemAt, itemOffsets, itemRange, type ItemRange } from "./item-window";

describe("item offsets", () => {
  it.each<[number[], number, number[]]>([
    [[], 28, [0]],
    [[100], 28, [0, 100]],
    [[100, 50, 10], 28, [0, 128, 206, 216]],
  ])("heights %j with gap %i", (heights, gap, offsets) => {
    expect(itemOffsets(heights, gap)).toEqual(offsets);
  });

  it.each<[number, number]>([
    [0, 0],
    [99, 0],
    // The gap after an item belongs to it.
    [110, 0],
    [128, 1],
    [215, 2],
    [5000, 2],
    [-20, 0],
  ])("height %i is in item %i", (y, index) => {
    expect(itemAt(itemOffsets([100, 50, 10], 28), y)).toBe(index);
  });
});

describe("item range", () => {
  // Ten items of 100 px with 20 px gaps: item i spans [120 i, 120 i + 100).
  const offsets = itemOffsets(Array(10).fill(100), 20);
  it.each<[string, number, number, number, ItemRange]>([
    ["the top", 0, 250, 0, { start: 0, end: 3, topPad: 0, bottomPad: 840 }],
    ["the middle", 500, 200, 0, { start: 4, end: 6, topPad: 480, bottomPad: 480 }],
    ["with overscan", 500, 200, 130, { start: 3, end: 7, topPad: 360, bottomPad: 360 }],
    ["the end", 1100, 200, 0, { start: 9, end: 10, topPad: 1080, bottomPad: 0 }],
    ["past the end", 5000, 200, 0, { start: 9, end: 10, topPad: 1080, bottomPad: 0 }],
  ])("%s", (_case, top, height, overscan, range) => {
    expect(itemRange(offsets, 20, top, height, overscan)).toEqual(range);
  });

  it("keeps the list as tall as if every item were drawn", () => {
    for (const top of [0, 130, 600, 1100]) {
      const r = itemRange(offsets, 20, top, 300, 50);
      const drawn = (r.end - r.start) * 100 + (r.end - r.start - 1) * 20;
      expect(r.topPad + drawn + r.bottomPad).toBe(offsets[10]);
    }
  });

  it("is empty for an empty list", () => {
    expect(itemRange(itemOffsets([], 20), 20, 0, 500, 100)).toEqual({ start: 0, end: 0, topPad: 0, bottomPad: 0 });
  });
});

describe("estimated heights", () => {
  it("grow with the text and stay the same for the same message", () => {
    const short: ChatMessage = { kind: "user", text: "hi", clientId: "c", turn: 1 };
    const long: ChatMessage = { kind: "user", text: "word ".repeat(200), clientId: "c", turn: 1 };
    expect(estimateItemHeight(long)).toBeGreaterThan(estimateItemHeight(short));
    expect(estimateItemHeight({ ...long })).toBe(estimateItemHeight(long));
  });
});
