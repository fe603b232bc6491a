import { beforeEach, describe, expect, it, vi } from "vitest";
import { DEFAULT_WIDTHS, dragWidth, parseStoredWidth, readStoredWidth, type SideColumn } from "./column-widths";

describe("stored column widths", () => {
  it.each<[string | null, SideColumn, number]>([
    [null, "side", 244],
    [null, "ctx", 320],
    ["300", "side", 300],
    ["160", "ctx", 160],
    ["100", "side", 244],
    ["159.5", "ctx", 320],
    ["", "side", 244],
    ["wide", "side", 244],
    ["Infinity", "ctx", 320],
    // Stored in a wider window: kept until the next drag.
    ["900", "side", 900],
  ])("%j for %s gives %i", (raw, column, width) => {
    expect(parseStoredWidth(raw, column)).toBe(width);
  });

  beforeEach(() => localStorage.clear());
  it("falls back to the defaults when storage cannot be read", () => {
    vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => {
      throw new Error("denied");
    });
    expect(readStoredWidth("side")).toBe(DEFAULT_WIDTHS.side);
    expect(readStoredWidth("ctx")).toBe(DEFAULT_WIDTHS.ctx);
    vi.restoreAllMocks();
  });
});

describe("dragging a column's edge", () => {
  it.each<[string, SideColumn, number, number, number, number]>([
    ["the sidebar follows the pointer", "side", 244, 50, 1280, 294],
    ["the context panel grows leftwards", "ctx", 320, -40, 1280, 360],
    ["past 40 % of a 1000 px window stops at 400", "side", 244, 500, 1000, 400],
    ["the maximum is floored", "ctx", 320, -500, 1001, 400],
    ["never below 160", "side", 244, -300, 1280, 160],
    ["the minimum wins in a tiny window", "ctx", 200, 0, 300, 160],
  ])("%s", (_case, column, start, dx, windowWidth, width) => {
    expect(dragWidth(column, start, dx, windowWidth)).toBe(width);
  });
});
