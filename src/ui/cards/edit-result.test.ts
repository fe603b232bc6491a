import { describe, expect, it } from "vitest";
import { parseEditResult } from "./edit-result";

const lines = (...l: string[]) => l.join("\n");

describe("parseEditResult", () => {
  it("reads a single edit with its name from the edited line", () => {
    const result = lines(
      "edited src/a.ts (1 replacement)",
      "@@ -3,3 +3,4 @@ function f() {",
      " keep",
      "-old",
      "+new one",
      "+new two",
    );
    expect(parseEditResult(result)).toEqual([
      {
        filename: "src/a.ts",
        lines: [
          { t: "hunk", s: "@@ -3,3 +3,4 @@ function f() {" },
          { t: "ctx", l: 3, r: 3, s: "keep" },
          { t: "rm", l: 4, s: "old" },
          { t: "add", r: 4, s: "new one" },
          { t: "add", r: 5, s: "new two" },
        ],
      },
    ]);
  });

  it("splits a multi-file result at '# ' sections; earlier lines keep the edited name", () => {
    const result = lines(
      "multi_edit: 3 files",
      "edited lib/x.ts (2 edits)",
      "@@ -1,1 +1,1 @@",
      "+first",
      "# src/b.ts",
      "@@ -10,2 +10,2 @@",
      "-b",
      "# src/empty.ts",
      "# src/c.ts",
      "@@ -7,1 +7,1 @@",
      " c",
    );
    const files = parseEditResult(result);
    expect(files.map((f) => f.filename)).toEqual(["lib/x.ts", "src/b.ts", "src/c.ts"]);
    expect(files[0].lines[1]).toEqual({ t: "add", r: 1, s: "first" });
    expect(files[1].lines[1]).toEqual({ t: "rm", l: 10, s: "b" });
    expect(files[2].lines[1]).toEqual({ t: "ctx", l: 7, r: 7, s: "c" });
  });

  it("resets the counters at a new section before its first hunk", () => {
    const files = parseEditResult(lines("@@ -5,1 +9,1 @@", "+a", "# b.ts", "+b"));
    expect(files[1]).toEqual({ filename: "b.ts", lines: [{ t: "add", r: 0, s: "b" }] });
  });

  it("ignores a hunk header without counts and keeps the earlier numbering", () => {
    const files = parseEditResult(lines("@@ -3,2 +3,2 @@", " a", "@@ -40 +40 @@", " b", "-c"));
    expect(files[0].lines).toEqual([
      { t: "hunk", s: "@@ -3,2 +3,2 @@" },
      { t: "ctx", l: 3, r: 3, s: "a" },
      { t: "ctx", l: 4, r: 4, s: "b" },
      { t: "rm", l: 5, s: "c" },
    ]);
  });

  it.each([
    ["file headers and prose", lines("--- a/x.ts", "+++ b/x.ts", "Applied 1 edit.", "")],
    ["an empty text", ""],
    ["an edited line whose name has no remark", "edited src/a.ts"],
  ])("finds no file in %s", (_label, result) => {
    expect(parseEditResult(result)).toEqual([]);
  });

  it("keeps an unnamed file when no name was ever given", () => {
    expect(parseEditResult(lines("@@ -1,1 +1,1 @@", "+x"))).toEqual([
      { filename: "", lines: [{ t: "hunk", s: "@@ -1,1 +1,1 @@" }, { t: "add", r: 1, s: "x" }] },
    ]);
  });

  it("takes the shortest name before a parenthesis", () => {
    const [file] = parseEditResult(lines("edited my file.ts (x) (y)", " a"));
    expect(file.filename).toBe("my file.ts");
  });
});
