import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { normalizeMathDelimiters } from "./math-delimiters";
import { textFrom } from "../test-support/arbitraries";

// Agent text rich in what the normaliser looks at: backslashes, brackets,
// backticks, fences, list and quote markers, line breaks.
const piece = fc.constantFrom(
  "\\[", "\\]", "\\(", "\\)", "\\\\[", "\\", "[", "]", "(", ")", "`", "``", "```", "~~~", "$", "$$",
  "\n", "\n\n", "> ", "- ", "1. ", "  ", "\t", "x", "a+b", "é", "𝑥",
);
const mathText = textFrom(piece, 40);
const RUNS = { numRuns: 300 };

describe("normalizeMathDelimiters on any text", () => {
  it("never throws and only turns bracket delimiters into dollar signs", () => {
    fc.assert(
      fc.property(mathText, (text) => {
        const out = normalizeMathDelimiters(text);
        // Each change drops a backslash and doubles a square bracket: the rest is as written.
        const strip = (s: string) => s.replace(/\\[[\]()]|\$+/g, "");
        expect(strip(out)).toBe(strip(text));
        if (!text.includes("\\")) expect(out).toBe(text);
      }),
      RUNS,
    );
  });

  it("changes nothing the second time", () => {
    fc.assert(
      fc.property(mathText, (text) => {
        const once = normalizeMathDelimiters(text);
        expect(normalizeMathDelimiters(once)).toBe(once);
      }),
      RUNS,
    );
  });

  it("leaves a fenced code block exactly as written", () => {
    const codeLine = fc.array(piece.filter((p) => !/`|~|\n/.test(p)), { maxLength: 10 }).map((p) => p.join(""));
    fc.assert(
      fc.property(mathText, fc.array(codeLine, { maxLength: 6 }), mathText, (before, code, after) => {
        const block = `\`\`\`\n${code.join("\n")}\n\`\`\``;
        // Blank lines keep the block apart from the text around it. That text has no
        // fences, and no dollar signs: an unclosed "$$" before it opens a math block
        // that takes in the rest, fence and all, as the renderer's parser reads it.
        const prose = (s: string) => s.replace(/[`~$]/g, "");
        const text = `${prose(before)}\n\n${block}\n\n${prose(after)}`;
        expect(normalizeMathDelimiters(text)).toContain(block);
      }),
      RUNS,
    );
  });
});
