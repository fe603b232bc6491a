import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { applyPlatformMarker, type Platform } from "../appearance/platform";
import { rootKeyCommand, type RootKeyCommand, type RootKeyLike } from "./keys";

type Mods = Partial<Omit<RootKeyLike, "key">>;
const press = (key: string, mods: Mods = {}): RootKeyLike => ({
  key,
  ctrlKey: false,
  metaKey: false,
  altKey: false,
  shiftKey: false,
  ...mods,
});

afterAll(() => applyPlatformMarker("default"));

describe.each<[Platform, Mods]>([
  ["macos", { metaKey: true }],
  ["macos", { ctrlKey: true }],
  ["windows", { ctrlKey: true }],
  ["default", { ctrlKey: true }],
])("root key map on %s with %o", (platform, mod) => {
  beforeAll(() => void applyPlatformMarker(platform));

  it.each<[string, RootKeyLike, RootKeyCommand | null]>([
    ["T opens a tab", press("t", mod), "new_tab"],
    ["T with Shift (capital)", press("T", { ...mod, shiftKey: true }), "new_tab"],
    ["W closes the focused tab", press("w", mod), "close_tab"],
    ["Tab goes to the next tab", press("Tab", mod), "next_tab"],
    ["Shift+Tab goes to the previous tab", press("Tab", { ...mod, shiftKey: true }), "previous_tab"],
    ["Shift+Tab as WebKitGTK reports it", press("Unidentified", { ...mod, shiftKey: true, code: "Tab" }), "previous_tab"],
    ["Alt+T is not bound", press("t", { ...mod, altKey: true }), null],
    ["K is the tab's", press("k", mod), null],
  ])("%s", (_, e, expected) => {
    expect(rootKeyCommand(e)).toBe(expected);
  });
});

it.each<[string, RootKeyLike]>([
  ["Tab alone moves the focus between controls", press("Tab")],
  ["Shift+Tab alone too", press("Tab", { shiftKey: true })],
  ["t alone is typing", press("t")],
])("%s: not the root's", (_, e) => {
  expect(rootKeyCommand(e)).toBeNull();
});
