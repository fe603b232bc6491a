import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { coerceStartupFailure } from "./startup-failure";

describe("coerceStartupFailure on whatever a failed start left", () => {
  it("never throws and always gives trimmed, non-blank lines, the error's first", () => {
    const error = fc.oneof(
      fc.anything(),
      fc.string({ unit: "binary" }).map((message) => new Error(message)),
    );
    fc.assert(
      fc.property(error, fc.array(fc.string({ unit: "binary" }), { maxLength: 5 }), (thrown, stderr) => {
        const { details } = coerceStartupFailure(thrown, stderr);
        expect(details.length).toBeGreaterThan(0);
        for (const line of details) {
          expect(line).toBe(line.trim());
          expect(line).not.toBe("");
        }
        if (thrown instanceof Error && thrown.message.trim() !== "") expect(details[0]).toBe(thrown.message.trim());
      }),
      { numRuns: 300 },
    );
  });
});
