import { describe, expect, it } from "vitest";
import { COMPACTION_SUMMARY_MARKER, isCompactionSummary, stripCompactionMarker } from "./compaction";

describe("compaction marker", () => {
  it.each([
    [COMPACTION_SUMMARY_MARKER + "summary", true],
    [COMPACTION_SUMMARY_MARKER, true],
    // Without both line feeds the text is not a summary.
    [COMPACTION_SUMMARY_MARKER.trimEnd() + " summary", false],
    ["text " + COMPACTION_SUMMARY_MARKER, false],
    ["", false],
    [undefined, false],
    [null, false],
    [42, false],
  ])("isCompactionSummary(%j) is %s", (input, expected) => {
    expect(isCompactionSummary(input)).toBe(expected);
  });

  it.each([
    [COMPACTION_SUMMARY_MARKER + "folded turns", "folded turns"],
    ["plain answer", "plain answer"],
    ["prefix " + COMPACTION_SUMMARY_MARKER + "x", "prefix " + COMPACTION_SUMMARY_MARKER + "x"],
  ])("stripCompactionMarker(%j)", (input, expected) => {
    expect(stripCompactionMarker(input)).toBe(expected);
  });
});
