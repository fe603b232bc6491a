import { describe, expect, it } from "vitest";
import { composerLayout } from "./layout";

describe("composerLayout", () => {
  it.each([
    [760, false, false, 220],
    [621, false, false, 220],
    [620, true, false, 220],
    [521, true, false, 220],
    [520, true, true, 140],
    [421, true, true, 140],
    [420, true, true, 100],
  ])("at %d px: compact buttons %s, hidden status %s, pill %d px", (width, compactButtons, hideHintStatus, pill) => {
    expect(composerLayout(width, 1400)).toMatchObject({ compactButtons, hideHintStatus, pillMaxWidth: pill });
  });

  it.each([
    [1101, false],
    [1100, true],
  ])("a window %d px wide: compact mode switch %s", (windowWidth, compact) => {
    expect(composerLayout(760, windowWidth).compactModeSwitch).toBe(compact);
  });
});
