import { describe, expect, it } from "vitest";
import { visibleRows } from "./row-window";

describe("visible rows", () => {
  it.each<[string, [number, number, number, number, number], { start: number; end: number }]>([
    ["the top of a long list", [0, 480, 48, 5000, 6], { start: 0, end: 16 }],
    ["scrolled into the middle", [48 * 100 + 10, 480, 48, 5000, 6], { start: 94, end: 117 }],
    ["the end of the list", [48 * 4990, 480, 48, 5000, 6], { start: 4984, end: 5000 }],
    ["a short list", [0, 480, 48, 3, 6], { start: 0, end: 3 }],
    ["an empty list", [0, 480, 48, 0, 6], { start: 0, end: 0 }],
  ])("%s", (_case, [top, height, row, count, overscan], range) => {
    expect(visibleRows(top, height, row, count, overscan)).toEqual(range);
  });
});
