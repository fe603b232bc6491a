import { beforeAll, describe, expect, it } from "vitest";
import { setLang } from "../../i18n";
import type { ExternalSessionApp, ExternalSessionSource, SessionInfo } from "../../protocol";
import { nextImportSelection, toggleImportSource } from "./import-selection";
import { placeInViewport } from "./popover-placement";
import { prettyName } from "./pretty-name";
import { relativeAge } from "./relative-age";
import { RENAME_MAX_CHARS, clipTitle, renameCommit, renameHint } from "./rename";
import { filterSessions, listSessions } from "./session-filter";
import { visibleRows } from "./row-window";
import { folderName, workdirItems, workspaceButtonName } from "./workdir-items";

beforeAll(() => setLang("en"));

describe("prettyName", () => {
  it.each<[string, Pick<SessionInfo, "name" | "summary">, string]>([
    ["a summary wins, trimmed", { name: "desktop-202501310945", summary: "  Fix the build " }, "Fix the build"],
    ["a blank summary does not", { name: "desktop-202501310945", summary: "   " }, "Session 01-31 09:45"],
    ["the second session of a minute", { name: "desktop-202501310945-2" }, "Session 01-31 09:45 · #2"],
    ["the first has no number", { name: "desktop-202501310945-1" }, "Session 01-31 09:45"],
    ["a two-digit number", { name: "desktop-202512312359-12" }, "Session 12-31 23:59 · #12"],
    ["separators become spaces", { name: "desktop-my_big-task" }, "my big task"],
    ["runs of separators become one space", { name: "claude--readme__fix" }, "claude readme fix"],
    ["a stamp with too few digits is just a name", { name: "desktop-20250131094" }, "20250131094"],
  ])("%s", (_case, session, title) => {
    expect(prettyName(session)).toBe(title);
  });
});

describe("relativeAge", () => {
  const now = Date.parse("2025-02-10T12:00:00Z");
  const ago = (ms: number) => new Date(now - ms).toISOString();
  const MIN = 60_000;
  const HOUR = 60 * MIN;
  const DAY = 24 * HOUR;
  it.each<[string, string, string]>([
    ["59.9 s ago", ago(59_900), "just now"],
    ["a time in the future", ago(-5 * MIN), "just now"],
    ["exactly a minute", ago(MIN), "1m ago"],
    ["59.9 minutes", ago(60 * MIN - 6_000), "59m ago"],
    ["an hour", ago(HOUR), "1h ago"],
    ["23.9 hours", ago(24 * HOUR - 6 * MIN), "23h ago"],
    ["a day", ago(DAY), "1d ago"],
    ["6.9 days", ago(7 * DAY - HOUR), "6d ago"],
    ["exactly 7 days", ago(7 * DAY), "1w ago"],
    ["20 days", ago(20 * DAY), "2w ago"],
    ["a malformed time, verbatim", "yesterday-ish", "yesterday-ish"],
  ])("%s", (_case, mtime, text) => {
    expect(relativeAge(mtime, now)).toBe(text);
  });
});

describe("renaming", () => {
  it.each<[string, string, string | undefined, string | null]>([
    ["a new title", "Fix it", undefined, "Fix it"],
    ["trimmed before comparing", "  Fix it  ", "Fix it", null],
    ["unchanged after trimming sends nothing", "Fix it", " Fix it ", null],
    ["empty clears an existing title", "", "Fix it", ""],
    ["blank clears it too", "   ", "Fix it", ""],
    ["empty without a title sends nothing", "  ", undefined, null],
    ["a long draft is cut to the limit", "x".repeat(250), undefined, "x".repeat(RENAME_MAX_CHARS)],
  ])("%s", (_case, draft, summary, sent) => {
    expect(renameCommit(draft, summary)).toBe(sent);
  });

  it("counts characters, never cutting a pair in two", () => {
    const emoji = "😀".repeat(RENAME_MAX_CHARS + 5);
    expect(Array.from(clipTitle(emoji))).toHaveLength(RENAME_MAX_CHARS);
    expect(clipTitle(emoji).endsWith("😀")).toBe(true);
  });

  it.each<[string, string, string | undefined, ReturnType<typeof renameHint>]>([
    ["nothing to say", "Fix it", undefined, null],
    ["clearing a title falls back to the automatic one", " ", "Old", "clears"],
    ["a blank draft of an untitled session", "", undefined, null],
    ["the limit reached", "y".repeat(RENAME_MAX_CHARS), undefined, "limit"],
    ["another session's title, in any case", "release NOTES", undefined, "duplicate"],
    ["its own title is no duplicate", "Release notes", "Release notes", null],
  ])("hint: %s", (_case, draft, summary, hint) => {
    expect(renameHint(draft, summary, ["Release notes", "Other"])).toBe(hint);
  });
});

describe("import selection", () => {
  const app = (source: ExternalSessionSource, available: boolean): ExternalSessionApp => ({
    source,
    label: source,
    available,
    sessionCount: available ? 2 : 0,
  });
  it.each<[string, ExternalSessionSource[], ExternalSessionApp[], ExternalSessionSource[]]>([
    ["the first list selects every available app", [], [app("claude", true), app("codex", false)], ["claude"]],
    ["a kept app stays alone", ["codex"], [app("claude", true), app("codex", true)], ["codex"]],
    ["an app gone unavailable gives way to all available", ["claude"], [app("claude", false), app("codex", true)], ["codex"]],
    ["nothing available selects nothing", ["claude"], [app("claude", false), app("codex", false)], []],
    ["no apps yet", [], [], []],
  ])("%s", (_case, selected, apps, next) => {
    expect(nextImportSelection(selected, apps)).toEqual(next);
  });

  it("toggles available apps only", () => {
    expect(toggleImportSource(["claude"], app("codex", true))).toEqual(["claude", "codex"]);
    expect(toggleImportSource(["claude", "codex"], app("claude", true))).toEqual(["codex"]);
    const selected: ExternalSessionSource[] = ["claude"];
    expect(toggleImportSource(selected, app("codex", false))).toBe(selected);
  });
});

describe("popover placement", () => {
  it.each<[string, [number, number, number, number, number, number], { left: number; top: number }]>([
    ["fits where it opens", [100, 100, 240, 90, 1000, 700], { left: 100, top: 100 }],
    ["near the bottom-right corner of a small window", [590, 390, 240, 90, 600, 400], { left: 352, top: 302 }],
    ["exactly 8 px from the edge stays", [352, 302, 240, 90, 600, 400], { left: 352, top: 302 }],
    ["wider than the window keeps the left margin", [50, 10, 400, 90, 300, 400], { left: 8, top: 10 }],
  ])("%s", (_case, [x, y, w, h, vw, vh], placed) => {
    expect(placeInViewport(x, y, w, h, vw, vh)).toEqual(placed);
  });
});

describe("session search", () => {
  const sessions: SessionInfo[] = [
    { name: "desktop-202501310945", messageCount: 2, mtime: "", summary: "Fix the README" },
    { name: "desktop-202501311000-2", messageCount: 1, mtime: "" },
    { name: "codex-rollout-5e1d", messageCount: 4, mtime: "" },
  ];
  const listed = listSessions(sessions);
  const names = (query: string) => filterSessions(listed, query).map((s) => s.session.name);
  it.each<[string, string, string[]]>([
    ["an empty query shows all", "", sessions.map((s) => s.name)],
    ["the title, ignoring case", "readme", ["desktop-202501310945"]],
    ["the raw name", "ROLLOUT", ["codex-rollout-5e1d"]],
    ["the date a desktop title shows", "01-31 10:00", ["desktop-202501311000-2"]],
    ["a query is not trimmed", " readme ", []],
    ["nothing matches", "zzz", []],
  ])("%s", (_case, query, expected) => {
    expect(names(query)).toEqual(expected);
  });
});

describe("workspace switcher rows", () => {
  const recent = ["/home/u/app", "/home/u/Docs/notes", "C:\\work\\App2\\"];
  it.each<[string, string[], string | undefined, string, string[]]>([
    ["all recent ones", recent, "/home/u/app", "", recent],
    ["a trimmed query, ignoring case", recent, undefined, "  app ", ["/home/u/app", "C:\\work\\App2\\"]],
    ["no recent list: the current folder alone", [], "/w/cur", "", ["/w/cur"]],
    ["no recent list and no folder", [], undefined, "", []],
    ["nothing matches", recent, undefined, "zzz", []],
  ])("%s", (_case, list, current, query, expected) => {
    expect(workdirItems(list, current, query)).toEqual(expected);
  });

  it.each([
    ["/home/u/app", "app", "app"],
    ["C:\\work\\App2\\", "App2", "C:\\work\\App2\\"],
    ["/", "/", "/"],
  ])("%s is %s in a row and %s on the sidebar's button", (path, row, button) => {
    expect(folderName(path)).toBe(row);
    expect(workspaceButtonName(path)).toBe(button);
  });
});

describe("visible rows", () => {
  it.each<[string, [number, number, number, number, number], { start: number; end: number }]>([
    ["the top of a long list", [0, 480, 48, 5000, 6], { start: 0, end: 16 }],
    ["scrolled into the middle", [48 * 100 + 10, 480, 48, 5000, 6], { start: 94, end: 117 }],
    ["the end of the list", [48 * 4990, 480, 48, 5000, 6], { start: 4984, end: 5000 }],
    ["a short list", [0, 480, 48, 3, 6], { start: 0, end: 3 }],
    ["an empty list", [0, 480, 48, 0, 6], { start: 0, end: 0 }],
  ])("%s", (_case, [top, height, row, count, overscan], range) => {
    expect(visibleRows(top, height, row, count, overscan)).toEqual(range);
  });
});
