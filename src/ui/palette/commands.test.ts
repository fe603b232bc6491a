import { beforeAll, describe, expect, it } from "vitest";
import { setLang } from "../../i18n";
import type { SessionInfo } from "../../protocol";
import { fakeCommandHandlers } from "../../test-support/command-handlers";
import { buildCommands, type CommandHandlers } from "./commands";
import { filterCommands, indexCommands } from "./filter";

beforeAll(() => setLang("en"));

const listedIds = (h: CommandHandlers, query = "") =>
  filterCommands(indexCommands(buildCommands(h)), query).map((c) => c.id);

describe("buildCommands: what the opened palette lists in each state", () => {
  it.each<[string, Partial<CommandHandlers>, string[]]>([
    [
      "idle, empty conversation, one tab",
      {},
      ["new-chat", "new-tab", "focus-composer", "pick-workspace", "settings", "about"],
    ],
    [
      "a second tab adds Close tab",
      { canCloseTab: true },
      ["new-chat", "new-tab", "close-tab", "focus-composer", "pick-workspace", "settings", "about"],
    ],
    [
      "busy adds Stop current turn",
      { busy: true },
      ["new-chat", "new-tab", "focus-composer", "abort", "pick-workspace", "settings", "about"],
    ],
    [
      "a conversation adds copy, export and clear",
      { hasMessages: true },
      [
        "new-chat",
        "new-tab",
        "focus-composer",
        "copy-last",
        "copy-conv",
        "export-md",
        "clear-chat",
        "pick-workspace",
        "settings",
        "about",
      ],
    ],
    [
      "everything at once, in the fixed order",
      { busy: true, hasMessages: true, canCloseTab: true },
      [
        "new-chat",
        "new-tab",
        "close-tab",
        "focus-composer",
        "abort",
        "copy-last",
        "copy-conv",
        "export-md",
        "clear-chat",
        "pick-workspace",
        "settings",
        "about",
      ],
    ],
  ])("%s", (_, state, expected) => {
    expect(listedIds(fakeCommandHandlers(state))).toEqual(expected);
  });

  it("labels, hints and shortcuts of the main actions", () => {
    const rows = buildCommands(fakeCommandHandlers({ busy: true, hasMessages: true, canCloseTab: true }))
      .filter((c) => !c.searchOnly)
      .map((c) => [c.label, c.hint ?? null, c.shortcut?.join(" ") ?? null, c.group]);
    expect(rows).toEqual([
      ["New chat", "Drop the current conversation and start fresh", "mod N", "nav"],
      ["New tab", "Open another workspace tab", "mod T", "nav"],
      ["Close tab", "Close the current tab", "mod W", "nav"],
      ["Focus composer", null, "mod L", "nav"],
      ["Stop current turn", "Interrupt the model mid-generation", "esc", "action"],
      ["Copy last reply", "Copy the latest assistant reply", null, "action"],
      ["Copy conversation as Markdown", "Copy the whole conversation to the clipboard", null, "action"],
      ["Export conversation as Markdown", "Save as .md file", null, "action"],
      ["Clear screen", "Clear the UI only — subprocess stays alive", null, "action"],
      ["Switch workspace…", "Pick another working directory", null, "workspace"],
      ["Settings", "Model, budget, theme…", null, "settings"],
      ["About Veldrane", null, null, "settings"],
    ]);
  });
});

describe("buildCommands: found by typing", () => {
  const sessions: SessionInfo[] = [
    { name: "desktop-202503071405", messageCount: 4, mtime: "2025-03-07T14:05:00Z" },
    { name: "s-parser", messageCount: 12, mtime: "2025-03-06T09:00:00Z", summary: "Refactor the parser" },
    { name: "s-current", messageCount: 2, mtime: "2025-03-05T09:00:00Z", summary: "What I am on now" },
  ];

  it.each<[string, Partial<CommandHandlers>, string, string[]]>([
    ["the other theme styles, not the current one (and Settings by its hint)", { themeStyle: "graphite" }, "theme", ["settings", "theme:sandstone", "theme:porcelain", "theme:midnight"]],
    ["a style by its description", { themeStyle: "sandstone" }, "navy", ["theme:midnight"]],
    ["saved sessions by title, the current one left out", { sessions, currentSession: "s-current" }, "parser", ["session:s-parser"]],
    ["a desktop session by the date in its name", { sessions }, "03-07", ["session:desktop-202503071405"]],
    ["panels by name", {}, "panel", ["toggle-context-panel"]],
    ["the sidebar", {}, "sidebar", ["toggle-sidebar"]],
    ["jobs", {}, "background", ["jobs"]],
    ["the recent workspaces", {}, "recent", ["recent-workspaces"]],
  ])("%s", (_, state, query, expected) => {
    expect(listedIds(fakeCommandHandlers(state), query)).toEqual(expected);
  });

  it("a session row shows its title and message count and loads it", () => {
    const h = fakeCommandHandlers({ sessions });
    const row = buildCommands(h).find((c) => c.id === "session:s-parser")!;
    expect([row.label, row.hint, row.group]).toEqual(["Refactor the parser", "12 messages", "sessions"]);
    row.run();
    expect(h.loadSession).toHaveBeenCalledWith("s-parser");
  });
});

describe("running a command", () => {
  it.each<[string, Partial<CommandHandlers>, keyof CommandHandlers, unknown[], string | null]>([
    ["new-chat", {}, "newChat", [], "New session created"],
    ["clear-chat", { hasMessages: true }, "clearChat", [], "Cleared"],
    ["new-tab", {}, "newTab", [], null],
    ["close-tab", { canCloseTab: true }, "closeTab", [], null],
    ["focus-composer", {}, "focusComposer", [], null],
    ["abort", { busy: true }, "abort", [], null],
    ["copy-last", { hasMessages: true }, "copyLastReply", [], null],
    ["copy-conv", { hasMessages: true }, "copyConversation", [], null],
    ["export-md", { hasMessages: true }, "exportMarkdown", [], null],
    ["pick-workspace", {}, "pickWorkspace", [], null],
    ["settings", {}, "openSettings", [], null],
    ["about", {}, "about", [], null],
    ["find", { hasMessages: true }, "openFind", [], null],
    ["toggle-sidebar", {}, "toggleSidebar", [], null],
    ["toggle-context-panel", {}, "toggleContextPanel", [], null],
    ["jobs", {}, "toggleJobs", [], null],
    ["recent-workspaces", {}, "openWorkspaceSwitcher", [], null],
    ["theme:midnight", {}, "setThemeStyle", ["midnight"], null],
  ])("%s", (id, state, handler, args, toast) => {
    const h = fakeCommandHandlers(state);
    buildCommands(h)
      .find((c) => c.id === id)!
      .run();
    expect(h[handler]).toHaveBeenCalledWith(...args);
    if (toast === null) expect(h.flashToast).not.toHaveBeenCalled();
    else expect(h.flashToast).toHaveBeenCalledWith(toast);
  });
});
