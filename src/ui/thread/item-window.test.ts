import { describe, expect, it } from "vitest";
import type { ChatMessage } from "../../state";
import { estimateItemHeight, estimateTextHeight } from "./item-height";
import { carryHeights, itemAt, itemOffsets, itemRange, stickyRange, type ItemRange } from "./item-window";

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
    // A list the view has left behind (an earlier answer far above) draws nothing, at its full height.
    ["past the end", 5000, 200, 0, { start: 10, end: 10, topPad: 1180, bottomPad: 0 }],
    ["past the end, overscan still reaching the last item", 1250, 200, 100, { start: 9, end: 10, topPad: 1080, bottomPad: 0 }],
    ["before the start", -900, 200, 0, { start: 0, end: 0, topPad: 0, bottomPad: 1180 }],
    ["before the start, overscan reaching the first item", -300, 200, 150, { start: 0, end: 1, topPad: 0, bottomPad: 1080 }],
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

describe("pages of a long answer (no gap between them)", () => {
  // Five pages of 1,000 px each, the view 900 px tall.
  const offsets = itemOffsets(Array(5).fill(1000), 0);
  it.each<[string, number, number, ItemRange]>([
    ["the first frame at the end draws the last page alone", 4100, 0, { start: 4, end: 5, topPad: 4000, bottomPad: 0 }],
    ["with overscan the page above joins", 4100, 800, { start: 3, end: 5, topPad: 3000, bottomPad: 0 }],
    ["a view across a page boundary draws both", 1500, 0, { start: 1, end: 3, topPad: 1000, bottomPad: 2000 }],
    ["a view inside one page draws that page", 2050, 0, { start: 2, end: 3, topPad: 2000, bottomPad: 2000 }],
    ["at the top", 0, 800, { start: 0, end: 2, topPad: 0, bottomPad: 3000 }],
  ])("%s", (_case, top, overscan, range) => {
    expect(itemRange(offsets, 0, top, 900, overscan)).toEqual(range);
  });
});

describe("a window whose items enter only at the view but stay near it", () => {
  // Five pages of 1,000 px each, the view 900 px tall; enter at the view, keep within 800 px.
  const offsets = itemOffsets(Array(5).fill(1000), 0);
  it.each<[string, number, { start: number; end: number }, ItemRange]>([
    ["nothing drawn: only what the view shows enters", 4100, { start: 0, end: 0 }, { start: 4, end: 5, topPad: 4000, bottomPad: 0 }],
    ["a page just left by the view stays", 4100, { start: 3, end: 5 }, { start: 3, end: 5, topPad: 3000, bottomPad: 0 }],
    ["a page beyond the keeping margin goes", 4100, { start: 2, end: 5 }, { start: 3, end: 5, topPad: 3000, bottomPad: 0 }],
    ["a view that jumped keeps nothing of where it was", 4100, { start: 0, end: 2 }, { start: 4, end: 5, topPad: 4000, bottomPad: 0 }],
    ["the view moving up draws what it reaches", 3050, { start: 4, end: 5 }, { start: 3, end: 5, topPad: 3000, bottomPad: 0 }],
  ])("%s", (_case, top, drawn, range) => {
    expect(stickyRange(offsets, 0, top, 900, 0, 800, drawn)).toEqual(range);
  });

  it("is the plain window when nothing is kept beyond what enters", () => {
    expect(stickyRange(offsets, 0, 4100, 900, 800, 800, { start: 0, end: 5 })).toEqual(itemRange(offsets, 0, 4100, 900, 800));
  });
});

describe("measured heights replacing estimates", () => {
  // Where the view's anchor item stands after an item changes from its estimate to its measured height.
  it.each<[string, number[], number, number, number, number]>([
    ["an item above the anchor grows: the anchor moves down by as much", [100, 100, 100, 100], 0, 250, 2, 406],
    ["an item above shrinks: the anchor moves up", [100, 100, 100, 100], 1, 40, 3, 324],
    ["the anchor itself changes: its top stays", [100, 100, 100, 100], 2, 500, 2, 256],
    ["an item below changes: nothing above moves", [100, 100, 100, 100], 3, 10, 2, 256],
  ])("%s", (_case, heights, changed, measured, anchor, top) => {
    const after = [...heights];
    after[changed] = measured;
    expect(itemOffsets(after, 28)[anchor]).toBe(top);
  });

  it.each<[string, number[], number, number]>([
    // The item at a fixed height of the list follows the change above it.
    ["before (in the gap after the second)", [100, 100, 100], 250, 1],
    ["after the first item grew", [300, 100, 100], 250, 0],
    ["after it shrank", [20, 100, 100], 250, 2],
  ])("the item at a height, %s", (_case, heights, y, index) => {
    expect(itemAt(itemOffsets(heights, 28), y)).toBe(index);
  });
});

describe("estimated heights", () => {
  it.each<[string, string, number]>([
    ["one short line", "hello", 22],
    ["three lines", "a\nb\nc", 66],
    ["a line longer than the column wraps", "x".repeat(200), 66],
    ["blank lines count", "a\n\nb", 66],
  ])("of Markdown text: %s", (_case, text, height) => {
    expect(estimateTextHeight(text)).toBe(height);
  });

  it("grow with the text and stay the same for the same message", () => {
    const short: ChatMessage = { kind: "user", text: "hi", clientId: "c", turn: 1 };
    const long: ChatMessage = { kind: "user", text: "word ".repeat(200), clientId: "c", turn: 1 };
    expect(estimateItemHeight(long)).toBeGreaterThan(estimateItemHeight(short));
    expect(estimateItemHeight({ ...long })).toBe(estimateItemHeight(long));
  });
});

describe("heights carried to a newer version of an item", () => {
  const [a, b, c, d] = [{ id: "a" }, { id: "b" }, { id: "c" }, { id: "d" }];
  const a2 = { id: "a, grown" };
  const c2 = { id: "c, grown" };
  const c3 = { id: "c, grown again" };
  it.each<[string, object[], object[], [object, number][], [object, number | undefined][]]>([
    ["the last item grew: it stands at the old height", [a, b, c], [a, b, c2], [[c, 300]], [[c2, 300]]],
    ["an item measured itself keeps its own height", [a, b, c], [a, b, c3], [[c, 300], [c3, 420]], [[c3, 420]]],
    ["an item appended has nothing to carry", [a, b], [a, b, c], [[b, 80]], [[c, undefined]]],
    ["the old item was never measured: nothing to carry", [a, b, c], [a, b, c2], [], [[c2, undefined]]],
    ["several replaced at once, each from its own place", [a, b, c], [a2, b, c2, d], [[a, 10], [c, 30]], [[a2, 10], [c2, 30], [d, undefined]]],
    ["a shorter list carries only where both have an item", [a, b, c], [a2], [[a, 10], [c, 30]], [[a2, 10]]],
  ])("%s", (_, before, after, measured, expected) => {
    const heights = new WeakMap<object, number>(measured);
    carryHeights(before, after, heights);
    for (const [item, height] of expected) expect(heights.get(item)).toBe(height);
  });
});
