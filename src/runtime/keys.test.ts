import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { applyPlatformMarker, type Platform } from "../appearance/platform";
import { tabKeyCommand, type KeyLike, type TabKeyCommand, type TabKeyContext } from "./keys";

const field = () => document.createElement("textarea");
const button = () => document.createElement("button");

type Mods = Partial<Pick<KeyLike, "ctrlKey" | "metaKey" | "altKey" | "code">>;
const press = (key: string, mods: Mods = {}, target: EventTarget | null = null): KeyLike => ({
  key,
  ctrlKey: false,
  metaKey: false,
  altKey: false,
  target,
  ...mods,
});

const IDLE: TabKeyContext = { busy: false, surfaceOpen: false };
const BUSY: TabKeyContext = { busy: true, surfaceOpen: false };

afterAll(() => applyPlatformMarker("default"));

// The map is the same on every platform: "Ctrl" is Ctrl or ⌘ everywhere. Each
// platform marker is tried with the modifier its users press.
describe.each<[Platform, Mods]>([
  ["macos", { metaKey: true }],
  ["macos", { ctrlKey: true }],
  ["windows", { ctrlKey: true }],
  ["default", { ctrlKey: true }],
])("tab key map on %s with %o", (platform, mod) => {
  beforeAll(() => void applyPlatformMarker(platform));

  it.each<[string, KeyLike, TabKeyContext, TabKeyCommand | null]>([
    ["K toggles the palette", press("k", mod), IDLE, "toggle_palette"],
    ["K in capitals too", press("K", mod), IDLE, "toggle_palette"],
    ["K from a text field", press("k", mod, field()), IDLE, "toggle_palette"],
    ["L focuses the composer", press("l", mod), IDLE, "focus_composer"],
    ["N starts a new chat", press("n", mod), BUSY, "new_chat"],
    ["F opens the find bar", press("f", mod), IDLE, "open_find"],
    ["F from a text field too (the web view's own find is suppressed)", press("F", mod, field()), BUSY, "open_find"],
    ["O toggles the workspace switcher", press("o", mod), IDLE, "toggle_workspace_popover"],
    [", toggles the settings", press(",", mod), IDLE, "toggle_settings"],
    ["J toggles the jobs popover", press("j", mod), IDLE, "toggle_jobs"],
    ["B toggles the sidebar", press("b", mod), IDLE, "toggle_sidebar"],
    ["Alt+B toggles the context panel", press("b", { ...mod, altKey: true }), IDLE, "toggle_context_panel"],
    ["Alt+B by its physical key (⌥B types ∫)", press("∫", { ...mod, altKey: true, code: "KeyB" }), IDLE, "toggle_context_panel"],
    ["Alt+K is not the palette", press("k", { ...mod, altKey: true }), IDLE, null],
    ["A outside a text field is suppressed", press("a", mod, button()), IDLE, "suppress_select_all"],
    ["A inside a text field selects", press("a", mod, field()), IDLE, null],
    ["T and W belong to the root", press("t", mod), IDLE, null],
    ["an unbound letter", press("q", mod), IDLE, null],
    ["K without a modifier is typing", press("k"), IDLE, null],
  ])("%s", (_, e, ctx, expected) => {
    expect(tabKeyCommand(e, ctx)).toBe(expected);
  });
});

describe("Escape", () => {
  it.each<[string, KeyLike, TabKeyContext, TabKeyCommand | null]>([
    ["busy, focus on the page: stops the turn", press("Escape", {}, button()), BUSY, "abort"],
    ["busy, no target: stops the turn", press("Escape"), BUSY, "abort"],
    ["idle: nothing", press("Escape"), IDLE, null],
    ["busy, from a text field: the field keeps it", press("Escape", {}, field()), BUSY, null],
    ["busy, a surface is drawn: the surface's", press("Escape"), { busy: true, surfaceOpen: true }, null],
    ["busy, with Alt: nothing", press("Escape", { altKey: true }), BUSY, null],
  ])("%s", (_, e, ctx, expected) => {
    expect(tabKeyCommand(e, ctx)).toBe(expected);
  });
});
