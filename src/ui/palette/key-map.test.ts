// The key caps a palette row shows are the keys that do the same thing: for
// every platform marker, pressing the chord a row names (with that platform's
// modifier) reaches the binding of the same action.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { applyPlatformMarker, type Platform } from "../../appearance/platform";
import { setLang } from "../../i18n";
import { rootKeyCommand } from "../../root/keys";
import { tabKeyCommand } from "../../runtime/keys";
import { fakeCommandHandlers } from "../../test-support/command-handlers";
import { shortcutText } from "../common/shortcut";
import { buildCommands } from "./commands";

beforeAll(() => setLang("en"));
afterAll(() => applyPlatformMarker("default"));

/** The key press a row's key caps describe, as a user of `platform` makes it. */
function chord(keys: readonly string[], platform: Platform) {
  const e = { key: "", code: undefined as string | undefined, ctrlKey: false, metaKey: false, altKey: false, shiftKey: false, target: null };
  for (const name of keys) {
    if (name === "mod") e[platform === "macos" ? "metaKey" : "ctrlKey"] = true;
    else if (name === "shift") e.shiftKey = true;
    else if (name === "alt") e.altKey = true;
    else if (name === "esc") e.key = "Escape";
    else {
      e.key = name.toLowerCase();
      if (/^[a-z]$/i.test(name)) e.code = `Key${name.toUpperCase()}`;
    }
  }
  return e;
}

const commands = buildCommands(fakeCommandHandlers({ busy: true, hasMessages: true, canCloseTab: true }));

describe.each<Platform>(["macos", "windows", "default"])("on %s", (platform) => {
  beforeAll(() => void applyPlatformMarker(platform));

  it.each<[string, string, string, string]>([
    ["new-chat", "new_chat", "⌘N", "Ctrl+N"],
    ["new-tab", "new_tab", "⌘T", "Ctrl+T"],
    ["close-tab", "close_tab", "⌘W", "Ctrl+W"],
    ["focus-composer", "focus_composer", "⌘L", "Ctrl+L"],
    ["find", "open_find", "⌘F", "Ctrl+F"],
    ["toggle-sidebar", "toggle_sidebar", "⌘B", "Ctrl+B"],
    ["toggle-context-panel", "toggle_context_panel", "⌘⌥B", "Ctrl+Alt+B"],
    ["abort", "abort", "Esc", "Esc"],
    ["jobs", "toggle_jobs", "⌘J", "Ctrl+J"],
    ["recent-workspaces", "toggle_workspace_popover", "⌘O", "Ctrl+O"],
  ])("%s: its keys reach %s", (id, binding, macLabel, otherLabel) => {
    const shortcut = commands.find((c) => c.id === id)?.shortcut;
    expect(shortcut).toBeDefined();
    expect(shortcutText(shortcut!)).toBe(platform === "macos" ? macLabel : otherLabel);
    const e = chord(shortcut!, platform);
    const reached = tabKeyCommand(e, { busy: true, surfaceOpen: false }) ?? rootKeyCommand(e);
    expect(reached).toBe(binding);
  });

  it("every row with key caps is in the table above", () => {
    expect(commands.filter((c) => c.shortcut).map((c) => c.id)).toEqual([
      "new-chat",
      "new-tab",
      "close-tab",
      "focus-composer",
      "find",
      "toggle-sidebar",
      "toggle-context-panel",
      "abort",
      "jobs",
      "recent-workspaces",
    ]);
  });
});
