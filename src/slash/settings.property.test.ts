import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { buildSlashSettingsDescriptors, parseSlashSettingsCommand } from "./settings";
import { textFrom } from "../test-support/arbitraries";

const descriptors = buildSlashSettingsDescriptors();
const RUNS = { numRuns: 400 };

// Each letter in either case.
const anyCase = (text: string) =>
  fc
    .array(fc.boolean(), { minLength: text.length, maxLength: text.length })
    .map((upper) => [...text].map((c, i) => (upper[i] ? c.toUpperCase() : c.toLowerCase())).join(""));
const blanks = fc.array(fc.constantFrom(" ", "\t", "\u00a0"), { minLength: 1, maxLength: 3 }).map((b) => b.join(""));
const around = fc.array(fc.constantFrom(" ", "\t", "\n", "\r\n"), { maxLength: 3 }).map((b) => b.join(""));

describe("slash settings commands in any text", () => {
  it("reads every listed command in any letter case, spacing and surrounding blanks", () => {
    const written = fc.constantFrom(...descriptors).chain((d) =>
      fc
        .tuple(anyCase(d.cmd), blanks, around, around)
        .map(([cmd, gap, lead, tail]) => ({ d, text: `${lead}${cmd.replace(" ", gap)}${tail}` })),
    );
    fc.assert(
      fc.property(written, ({ d, text }) => {
        expect(parseSlashSettingsCommand(text)).toEqual(d.action);
      }),
      RUNS,
    );
  });

  it("never throws, and a command split over lines or with more words is a message", () => {
    const piece = fc.constantFrom("/", "plan", "model", "effort", "mode", "auto", "max", " ", "\n", "\t", "x", "É");
    const text = textFrom(piece, 8);
    fc.assert(
      fc.property(text, (t) => {
        const command = parseSlashSettingsCommand(t);
        if (command === null) return;
        const words = t.trim().split(/[^\S\r\n]+/);
        expect(t.trim().includes("\n")).toBe(false);
        expect(words.length).toBeLessThanOrEqual(2);
      }),
      RUNS,
    );
  });
});
