import { describe, expect, it } from "vitest";
import { extractToolFiles } from "./extract-tool-files";
import { mergeSessionFiles } from "./merge-session-files";
import type { SessionFile } from "./types";

describe("extractToolFiles", () => {
  it.each<[string, string, SessionFile[]]>([
    ["read_file", '{"path":"src/a.ts"}', [{ path: "src/a.ts", status: "c" }]],
    ["edit_file", '{"path":"src/a.ts","old":"x"}', [{ path: "src/a.ts", status: "m" }]],
    ["write_file", '{"path":"b.md","content":""}', [{ path: "b.md", status: "m" }]],
    [
      "multi_edit",
      '{"edits":[{"path":"a"},{"path":"b"},{"path":"a"},{"nopath":1},7,{"path":3}]}',
      [
        { path: "a", status: "m" },
        { path: "b", status: "m" },
      ],
    ],
    ["multi_edit", '{"edits":"a"}', []],
    ["read_file", '{"path":42}', []],
    ["read_file", "not json", []],
    ["read_file", "null", []],
    ["read_file", "", []],
    ["run_command", '{"path":"a"}', []],
    // Paths are kept exactly as the tool gave them, never normalised.
    ["read_file", '{"path":"./src/../a.ts"}', [{ path: "./src/../a.ts", status: "c" }]],
  ])("%s %s", (name, args, expected) => {
    expect(extractToolFiles(name, args)).toEqual(expected);
  });
});

describe("mergeSessionFiles", () => {
  const c = (path: string): SessionFile => ({ path, status: "c" });
  const m = (path: string): SessionFile => ({ path, status: "m" });

  it.each<[string, SessionFile[], SessionFile[], SessionFile[]]>([
    ["appends new paths in order", [c("a")], [m("b"), c("c")], [c("a"), m("b"), c("c")]],
    ["a read file later edited is listed once as modified, in its place", [c("a"), c("b")], [m("a")], [m("a"), c("b")]],
    ["an edited file later read stays modified", [m("a")], [c("a")], [m("a")]],
    ["the same new path twice is added once", [], [c("x"), m("x")], [m("x")]],
    ["paths compare as exact strings", [c("a")], [c("./a")], [c("a"), c("./a")]],
  ])("%s", (_name, existing, add, expected) => {
    expect(mergeSessionFiles(existing, add)).toEqual(expected);
  });

  it.each<[string, SessionFile[]]>([
    ["nothing to add", []],
    ["only files already listed with an equal or lower status", [c("a"), m("b"), c("b")]],
  ])("returns the same list when %s", (_name, add) => {
    const existing = [c("a"), m("b")];
    expect(mergeSessionFiles(existing, add)).toBe(existing);
  });

  it("never changes the list it was given", () => {
    const existing = [c("a")];
    mergeSessionFiles(existing, [m("a"), c("b")]);
    expect(existing).toEqual([c("a")]);
  });
});
