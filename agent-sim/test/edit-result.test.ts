import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { parseEditResult } from "../../src/ui/cards/edit-result.ts";
import { diffFile, formatEditResult, formatMultiEditResult } from "../src/edit-result.ts";

// Lines from a tiny alphabet, so before and after share many lines and hunks get interesting.
// Lines starting with "--" or "++" are left out: the format itself cannot carry them.
const line = fc.constantFrom("a", "b", "c", "", "  d", "# e");
const text = fc.array(line, { maxLength: 30 }).map((ls) => (ls.length ? ls.join("\n") + "\n" : ""));

/** Every parsed row must point at the line it claims, on the side it claims. */
function checkRows(before: string, after: string, result: string) {
  const a = before.split("\n");
  const b = after.split("\n");
  let added = 0;
  let removed = 0;
  for (const file of parseEditResult(result)) {
    for (const row of file.lines) {
      if (row.t === "ctx") {
        expect(a[row.l - 1]).toBe(row.s);
        expect(b[row.r - 1]).toBe(row.s);
      } else if (row.t === "add") {
        expect(b[row.r - 1]).toBe(row.s);
        added++;
      } else if (row.t === "rm") {
        expect(a[row.l - 1]).toBe(row.s);
        removed++;
      }
    }
  }
  return { added, removed };
}

describe("edit results", () => {
  it("number every diff row as the interface's parser reads it", () => {
    fc.assert(
      fc.property(text, text, (before, after) => {
        const diff = diffFile("f.txt", before, after);
        const counts = checkRows(before, after, formatEditResult(diff));
        expect(counts).toEqual({ added: diff.added, removed: diff.removed });
        // The change is complete: lines kept plus lines added make the new file.
        const kept = before.split("\n").length - 1 - diff.removed;
        expect(kept + diff.added).toBe(after === "" ? 0 : after.split("\n").length - 1);
      }),
      { numRuns: 300 },
    );
  });

  it("gives the file name and counts in the header, one diff card per file for multi_edit", () => {
    const one = diffFile("src/a.ts", "x\ny\nz\n", "x\nY\nz\nw\n");
    expect(formatEditResult(one)).toBe("edited src/a.ts (1 hunk, +2 -1)\n@@ -1,3 +1,4 @@\n x\n-y\n+Y\n z\n+w");
    const two = diffFile("b.md", "", "new\n");
    const parsed = parseEditResult(formatMultiEditResult([one, two]));
    expect(parsed.map((f) => [f.filename, f.lines.filter((l) => l.t === "add").length])).toEqual([["src/a.ts", 2], ["b.md", 1]]);
    // A file created from nothing: the old side is empty and starts at 0.
    expect(two.hunks[0]).toBe("@@ -0,0 +1,1 @@");
  });

  it("splits far-apart changes into separate hunks with three lines of context", () => {
    const before = Array.from({ length: 20 }, (_, i) => `l${i + 1}`).join("\n") + "\n";
    const after = before.replace("l2\n", "L2\n").replace("l18\n", "L18\n");
    const diff = diffFile("f", before, after);
    expect(diff.hunks.filter((h) => h.startsWith("@@"))).toEqual(["@@ -1,5 +1,5 @@", "@@ -15,6 +15,6 @@"]);
  });
});
