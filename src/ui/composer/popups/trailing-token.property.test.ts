import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { mentionParent } from "./mention-items";
import { findTrailingToken, insertInPlaceOfToken, replaceTrailingToken, withoutTrailingToken } from "./trailing-token";
import { textFrom } from "../../../test-support/arbitraries";

// Drafts as typed: words, signs, blanks of every kind, any text.
const piece = fc.constantFrom("/", "@", "a", "src/", "ui", "\\", " ", "\t", "\n", "\u00a0", "\u3000", "é", "👋", "-", ".");
const draft = textFrom(piece, 20);
const word = fc.array(piece.filter((p) => !/\s/.test(p)), { maxLength: 6 }).map((p) => p.join(""));
const RUNS = { numRuns: 400 };

describe("the composer's trailing token in any draft", () => {
  it("is the sign after a blank (or at the start) and the non-blank run to the end", () => {
    fc.assert(
      fc.property(draft, (text) => {
        const token = findTrailingToken(text);
        if (token === null) return;
        expect(text[token.start]).toBe(token.kind === "slash" ? "/" : "@");
        expect(token.start === 0 || /\s/.test(text[token.start - 1]!)).toBe(true);
        expect(text.slice(token.start + 1)).toBe(token.query);
        expect(/\s/.test(token.query)).toBe(false);
      }),
      RUNS,
    );
  });

  it("is found after any draft that ends in a blank, and picking a row replaces exactly it", () => {
    fc.assert(
      fc.property(draft, fc.constantFrom("/", "@"), word, fc.string(), (before, sign, query, picked) => {
        const head = `${before} `;
        const text = `${head}${sign}${query}`;
        expect(findTrailingToken(text)).toEqual({ kind: sign === "/" ? "slash" : "at", query, start: head.length });
        expect(replaceTrailingToken(text, picked)).toBe(head + picked);
        expect(withoutTrailingToken(text)).toBe(head.trimEnd());
        const inserted = insertInPlaceOfToken(text, picked);
        expect(inserted.endsWith(`${picked} `)).toBe(true);
        expect(inserted.startsWith(head.trimEnd())).toBe(true);
      }),
      RUNS,
    );
  });

  it("names a mention query's parent folder as a prefix of the query ending in a slash", () => {
    fc.assert(
      fc.property(draft, (query) => {
        const parent = mentionParent(query);
        if (parent === null) return;
        const q = query.replaceAll("\\", "/");
        expect(q.startsWith(parent)).toBe(true);
        expect(parent === "" || parent.endsWith("/")).toBe(true);
        expect(parent.length).toBeLessThan(q.length);
      }),
      RUNS,
    );
  });
});
