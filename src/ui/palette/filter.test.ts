import { Plus } from "lucide-react";
import { beforeAll, describe, expect, it } from "vitest";
import { setLang } from "../../i18n";
import type { SessionInfo } from "../../protocol";
import { fakeCommandHandlers } from "../../test-support/command-handlers";
import { buildCommands, type Command } from "./commands";
import { filterCommands, groupRows, indexCommands, MAX_GROUP_ROWS } from "./filter";

beforeAll(() => setLang("en"));

const everything = () =>
  indexCommands(buildCommands(fakeCommandHandlers({ busy: true, hasMessages: true, canCloseTab: true })));
const ids = (list: Command[]) => list.map((c) => c.id);

describe("filterCommands", () => {
  it.each<[string, string, string[]]>([
    ["'markdown' finds both Markdown commands, not the export by its hint alone", "markdown", ["copy-conv", "export-md"]],
    ["'.md' finds the export through its hint", ".md", ["export-md"]],
    ["'fresh' finds New chat through its hint", "fresh", ["new-chat"]],
    ["the query is trimmed and lower-cased", "  FRESH ", ["new-chat"]],
    ["label and hint are joined by one space", "chat drop", ["new-chat"]],
    ["nothing matches", "zzz", []],
    ["a query of spaces lists the opened palette", "   ", ids(filterCommands(everything(), ""))],
  ])("%s", (_, query, expected) => {
    expect(ids(filterCommands(everything(), query))).toEqual(expected);
  });

  it("lists in group order even when the commands come mixed", () => {
    const command = (id: string, group: Command["group"]): Command => ({ id, label: id, icon: Plus, group, run: () => {} });
    const listed = filterCommands(
      indexCommands([command("about", "settings"), command("tab", "nav"), command("stop", "action"), command("new", "nav")]),
      "",
    );
    expect(ids(listed)).toEqual(["tab", "new", "stop", "about"]);
    expect(groupRows(listed).map((g) => [g.group, g.rows.map((r) => r.index)])).toEqual([
      ["nav", [0, 1]],
      ["action", [2]],
      ["settings", [3]],
    ]);
  });

  it(`a query that matches thousands of sessions lists the first ${MAX_GROUP_ROWS} of them`, () => {
    const sessions: SessionInfo[] = Array.from({ length: 3000 }, (_, i) => ({
      name: `s${i}`,
      messageCount: 3,
      mtime: "2025-01-01",
      summary: `Session about topic ${i}`,
    }));
    const index = indexCommands(buildCommands(fakeCommandHandlers({ sessions })));
    const listed = filterCommands(index, "topic");
    expect(listed).toHaveLength(MAX_GROUP_ROWS);
    expect(listed[0].id).toBe("session:s0");
    expect(ids(filterCommands(index, "topic 2999"))).toEqual(["session:s2999"]);
    // Opening lists no session at all.
    expect(filterCommands(index, "").some((c) => c.group === "sessions")).toBe(false);
  });
});
