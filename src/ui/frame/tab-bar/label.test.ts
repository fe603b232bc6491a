import { describe, expect, it } from "vitest";
import { tabLabel, tabTooltip } from "./label";

describe("tabLabel / tabTooltip", () => {
  it.each([
    ["C:\\work\\app\\", "app", "C:\\work\\app\\"],
    ["/home/u/proj/", "proj", "/home/u/proj/"],
    ["/home/u/proj", "proj", "/home/u/proj"],
    ["C:/mixed\\sep/name", "name", "C:/mixed\\sep/name"],
    ["C:\\", "C:", "C:\\"],
    ["/", "workspace", "/"],
    // Only one trailing separator is dropped, so a doubled one leaves an empty segment.
    ["/srv/site//", "workspace", "/srv/site//"],
    ["", "workspace", "workspace"],
    [undefined, "workspace", "workspace"],
    [null, "workspace", "workspace"],
  ])("%j → label %j, tooltip %j", (dir, label, tooltip) => {
    expect(tabLabel(dir)).toBe(label);
    expect(tabTooltip(dir)).toBe(tooltip);
  });
});
