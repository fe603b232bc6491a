import { render } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import type { Platform } from "../../appearance/platform";
import { keyLabel, localizeShortcutText, Shortcut, shortcutText } from "./shortcut";

afterEach(() => {
  delete document.documentElement.dataset.platform;
});

describe("shortcutText", () => {
  it.each<[readonly string[], string, string, string]>([
    [["mod", "N"], "⌘N", "Ctrl+N", "Ctrl+N"],
    [["⌘", "K"], "⌘K", "Ctrl+K", "Ctrl+K"],
    [["mod", "shift", "P"], "⌘⇧P", "Ctrl+Shift+P", "Ctrl+Shift+P"],
    [["mod", "alt", "B"], "⌘⌥B", "Ctrl+Alt+B", "Ctrl+Alt+B"],
    [["⇧", "⏎"], "⇧Enter", "Shift+Enter", "Shift+Enter"],
    [["⇥"], "Tab", "Tab", "Tab"],
    [["esc"], "Esc", "Esc", "Esc"],
    [["updown"], "↑↓", "↑↓", "↑↓"],
    [["↑↓"], "↑↓", "↑↓", "↑↓"],
    [["mod", ","], "⌘,", "Ctrl+,", "Ctrl+,"],
    [["/"], "/", "/", "/"],
    [["@"], "@", "@", "@"],
    [[], "", "", ""],
  ])("writes %j as %j on macOS, %j on Windows, %j elsewhere", (keys, mac, windows, other) => {
    expect(shortcutText(keys, "macos")).toBe(mac);
    expect(shortcutText(keys, "windows")).toBe(windows);
    expect(shortcutText(keys, "default")).toBe(other);
  });

  it("follows the document's platform marker when no platform is given", () => {
    document.documentElement.dataset.platform = "macos";
    expect(shortcutText(["mod", "N"])).toBe("⌘N");
    document.documentElement.dataset.platform = "windows";
    expect(shortcutText(["mod", "N"])).toBe("Ctrl+N");
  });

  it("does not treat inherited names as keys", () => {
    expect(keyLabel("constructor", "windows")).toBe("constructor");
  });
});

describe("localizeShortcutText", () => {
  it.each<[string, Platform, string]>([
    ["New tab ⌘T", "windows", "New tab CtrlT"],
    ["Sidebar (⌘B)", "windows", "Sidebar (CtrlB)"],
    ["Background processes · ⌘J", "default", "Background processes · CtrlJ"],
    ["Sidebar (⌘B)", "macos", "Sidebar (⌘B)"],
    ["⌘A or ⌘B", "windows", "CtrlA or CtrlB"],
    ["no shortcut", "windows", "no shortcut"],
  ])("turns %j on %s into %j", (text, platform, expected) => {
    expect(localizeShortcutText(text, platform)).toBe(expected);
  });
});

describe("Shortcut", () => {
  const caps = (container: HTMLElement) =>
    [...container.querySelectorAll("kbd")].map((k) => [k.dataset.key, k.textContent]);

  it.each<[Platform, string[][]]>([
    ["macos", [["mod", "⌘"], ["shift", "⇧"], ["N", "N"]]],
    ["windows", [["mod", "Ctrl"], ["shift", "Shift"], ["N", "N"]]],
    ["default", [["mod", "Ctrl"], ["shift", "Shift"], ["N", "N"]]],
  ])("draws one cap per key with its name on %s", (platform, expected) => {
    document.documentElement.dataset.platform = platform;
    const { container } = render(<Shortcut keys={["⌘", "shift", "N"]} />);
    expect(caps(container)).toEqual(expected);
  });

  it("marks the dense variant for popup and palette rows", () => {
    const { container } = render(<Shortcut keys={["mod", "K"]} compact />);
    expect(container.querySelector(".shortcut--compact")).not.toBeNull();
  });
});
