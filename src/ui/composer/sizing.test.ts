import { describe, expect, it } from "vitest";
import { getComposerTextareaSizing } from "./sizing";

describe("getComposerTextareaSizing", () => {
  const L = 21.7;
  const P = 18;
  it.each([
    [0, 2, false], // raised to one row
    [1, 2, false],
    [3, 2, true], // three and four lines stay two rows high and scroll
    [4, 2, true],
    [4.2, 5, false], // rounded up first
    [5, 5, false],
    [15, 15, false],
    [16, 15, true],
    [400, 15, true],
  ])("%d content rows → %d visible rows, scroll %s", (rows, visible, scroll) => {
    expect(getComposerTextareaSizing(rows, L, P)).toEqual({ height: visible * L + P, scroll });
  });
});
