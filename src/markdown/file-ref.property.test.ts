import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { fileRefText, lineToOpen, parseFileRef, splitFilePaths, type FileRef } from "./file-ref";
import { textFrom } from "../test-support/arbitraries";

// Agent prose with paths in it: path pieces, extensions, line references and
// the punctuation around them, mixed with any text.
const piece = fc.constantFrom(
  "src", "/", "\\", ".", "..", "./", "C:", "a.ts", "b.tsx", ".py", ".md", ":12", ":3:4", "-20", "#L9",
  "4294967296", "(", ")", "[", "]", "`", "\"", "'", " ", "\n", ",", ";", "!", "?", "é", "文件", "@", "~", "%", "=", "+",
);
const prose = textFrom(piece, 30);
const RUNS = { numRuns: 400 };

const textOf = (part: string | FileRef) => (typeof part === "string" ? part : fileRefText(part));

describe("the file-reference grammar on any text", () => {
  it("cuts text into pieces that join back into it, each reference one as a whole", () => {
    fc.assert(
      fc.property(prose, (text) => {
        const parts = splitFilePaths(text);
        expect(parts.map(textOf).join("")).toBe(text);
        for (const part of parts) {
          if (typeof part === "string") continue;
          expect(part.path).not.toBe("");
          expect(parseFileRef(fileRefText(part))).toEqual(part);
        }
      }),
      RUNS,
    );
  });

  it("reads a whole reference back from its text, and its line as a number", () => {
    fc.assert(
      fc.property(prose, (text) => {
        const ref = parseFileRef(text);
        if (ref === null) return;
        expect(fileRefText(ref)).toBe(text);
        const line = lineToOpen(ref.line);
        if (ref.line === undefined) expect(line).toBeNull();
        else expect(line === null || (Number.isInteger(line) && line >= 0 && line <= 0xffffffff)).toBe(true);
      }),
      RUNS,
    );
  });
});
