import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { parseEditResult } from "./edit-result";

// The header pattern the name was once read with; on short lines it is quick,
// and the hand-written scan must agree with it there.
const OLD_HEADER = /^edited\s+(.+?)\s+\(/;

const headerLine = fc
  .array(fc.constantFrom("a", "b", ".", "/", " ", "\t", "(", ")", "\r", "3", "é"), { maxLength: 24 })
  .map((chars) => `edited${chars.join("")}`);

// Lines like an edit tool's, mixed with anything.
const resultLine = fc.oneof(
  headerLine,
  fc.constantFrom("@@ -3,2 +3,4 @@ f()", "@@ -40 +40 @@", "+++ b/x", "--- a/x", "# src/b.ts", "multi_edit: 2 files"),
  fc.string().map((s) => `+${s}`),
  fc.string().map((s) => `-${s}`),
  fc.string().map((s) => ` ${s}`),
  fc.string({ unit: "binary" }),
);
const result = fc.array(resultLine, { maxLength: 30 }).map((lines) => lines.join("\n"));

describe("parseEditResult on any tool output", () => {
  it("reads the edited file's name as the header pattern did", () => {
    fc.assert(
      fc.property(headerLine, (line) => {
        const old = line.startsWith("edited ") ? OLD_HEADER.exec(line)?.[1] : undefined;
        // The pattern could give back blanks of the lead as a name of blanks only; no tool writes that.
        const expected = old === undefined || old.trim() === "" ? undefined : old;
        const files = parseEditResult(`${line}\n+x`);
        expect(files[0]!.filename).toBe(expected ?? "");
      }),
      { numRuns: 500 },
    );
  });

  it("never throws; every row comes from a line of its own, numbered from its hunk", () => {
    fc.assert(
      fc.property(result, (text) => {
        const files = parseEditResult(text);
        const rows = files.flatMap((f) => f.lines);
        expect(rows.length).toBeLessThanOrEqual(text.split("\n").length);
        for (const file of files) expect(file.lines.length).toBeGreaterThan(0);
        for (const row of rows) {
          if (row.t === "add" || row.t === "ctx") expect(Number.isInteger(row.r) && row.r >= 0).toBe(true);
          if (row.t === "rm" || row.t === "ctx") expect(Number.isInteger(row.l) && row.l >= 0).toBe(true);
        }
      }),
      { numRuns: 300 },
    );
  });

  // Long runs of blanks sent the header pattern into cubic backtracking: 5,000
  // blanks took it 80 seconds.
  it.each([
    ["thousands of blanks", `edited${" ".repeat(20_000)}`, ""],
    ["a name and thousands of blanks", `edited x${" ".repeat(20_000)}`, ""],
    ["blanks before a late parenthesis", `edited x${" ".repeat(20_000)}y (1 edit)`, `x${" ".repeat(20_000)}y`],
  ])("reads a header of %s", (_name, header, name) => {
    expect(parseEditResult(`${header}\n+new`)).toEqual([{ filename: name, lines: [{ t: "add", r: 0, s: "new" }] }]);
  });
});
