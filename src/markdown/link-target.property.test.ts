import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { isExternalLink, linkScheme, parseLocalTarget } from "./link-target";
import { textFrom } from "../test-support/arbitraries";

// Link targets as agent text writes them, well formed or not.
const piece = fc.constantFrom(
  "https:", "file:", "mailto:", "C:", "//", "/", "\\", "src", "a.ts", ":7", "#L9", "#l", "#", "?q=1", "%", "%20",
  "%E4%B8%96", "%zz", "%ED%A0%80", ".", "..", " ", "é", "4294967296", "99999999999999999999",
);
const href = textFrom(piece, 12);

describe("link targets from any text", () => {
  it("never throw; a local target's line is one the host can open at, or none", () => {
    fc.assert(
      fc.property(href, (text) => {
        const target = parseLocalTarget(text);
        expect(typeof target.path).toBe("string");
        // The host takes a line as an unsigned 32-bit number and refuses the whole open otherwise.
        if (target.line !== null) expect(Number.isInteger(target.line) && target.line >= 0 && target.line <= 0xffffffff).toBe(true);
        const scheme = linkScheme(text);
        if (scheme !== null) expect(text.startsWith(`${scheme}:`)).toBe(true);
        if (isExternalLink(text)) expect(scheme?.toLowerCase()).not.toBe("file");
      }),
      { numRuns: 400 },
    );
  });
});
