import { describe, expect, it } from "vitest";
import { countFileStats } from "./count-file-stats";
import { tool } from "../test-support/state-fixtures";
import type { AssistantSegment } from "./types";

const EDIT = ["edited src/a.ts (1 replacement)", "@@ -1,2 +1,3 @@", " keep", "-old", "+new", "+more"].join("\n");
const MULTI = ["multi_edit: 2 files", "# a.ts", "@@ -1,1 +1,1 @@", "-x", "+y", "# b.ts", "@@ -4,1 +4,0 @@", "-gone"].join("\n");

describe("countFileStats", () => {
  it.each<[string, AssistantSegment[], ReturnType<typeof countFileStats>]>([
    [
      "an edit result gives one entry per file",
      [tool("1", "edit_file", { result: EDIT, ok: true })],
      { entries: [{ file: "src/a.ts", added: 2, removed: 1 }], added: 2, removed: 1 },
    ],
    [
      "multi_edit files are listed in order",
      [tool("1", "multi_edit", { result: MULTI })],
      {
        entries: [
          { file: "a.ts", added: 1, removed: 1 },
          { file: "b.ts", added: 0, removed: 1 },
        ],
        added: 1,
        removed: 2,
      },
    ],
    [
      "write_file counts the pieces of its content",
      [tool("1", "write_file", { args: '{"path":"n.md","content":"a\\nb\\n"}', result: "ok" })],
      { entries: [{ file: "n.md", added: 3, removed: 0 }], added: 3, removed: 0 },
    ],
    [
      "write_file with empty content counts one line",
      [tool("1", "write_file", { args: '{"path":"e","content":""}', result: "ok" })],
      { entries: [{ file: "e", added: 1, removed: 0 }], added: 1, removed: 0 },
    ],
    [
      "write_file with unparsable arguments gives an empty name and no lines",
      [tool("1", "write_file", { args: "{oops", result: "ok" })],
      { entries: [{ file: "", added: 0, removed: 0 }], added: 0, removed: 0 },
    ],
    [
      "two edits of one file are not merged",
      [tool("1", "edit_file", { result: EDIT }), tool("2", "edit_file", { result: EDIT })],
      {
        entries: [
          { file: "src/a.ts", added: 2, removed: 1 },
          { file: "src/a.ts", added: 2, removed: 1 },
        ],
        added: 4,
        removed: 2,
      },
    ],
  ])("%s", (_name, segments, expected) => {
    expect(countFileStats(segments)).toEqual(expected);
  });

  it.each<[string, AssistantSegment[]]>([
    ["no tool segments", [{ kind: "text", text: "hi" }]],
    ["a failed edit", [tool("1", "edit_file", { result: EDIT, ok: false })]],
    ["an edit still running", [tool("1", "edit_file")]],
    ["an empty result", [tool("1", "write_file", { args: '{"path":"a","content":"x"}', result: "" })]],
    ["other tools", [tool("1", "read_file", { result: EDIT })]],
  ])("gives none for %s", (_name, segments) => {
    expect(countFileStats(segments)).toBeNull();
  });
});
