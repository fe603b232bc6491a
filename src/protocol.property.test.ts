import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { parseEventLine } from "./protocol";

// Any line the agent writes, valid JSON or not, printable or not.
const anyLine = fc.oneof(fc.string({ unit: "binary" }), fc.json(), fc.string());
const RUNS = { numRuns: 400 };

describe("parseEventLine on any line", () => {
  it("never throws, and passes exactly the JSON objects with a string type", () => {
    fc.assert(
      fc.property(anyLine, (line) => {
        let value: unknown;
        try {
          value = JSON.parse(line);
        } catch {
          value = undefined;
        }
        const isEvent =
          typeof value === "object" &&
          value !== null &&
          !Array.isArray(value) &&
          typeof (value as { type?: unknown }).type === "string";
        const event = parseEventLine(line);
        expect(event === undefined).toBe(!isEvent);
        if (event) expect(event).toEqual(value);
      }),
      RUNS,
    );
  });

  it("reads back every object with a string type as written", () => {
    const event = fc
      .record({ type: fc.string({ unit: "binary" }) })
      .chain((head) => fc.dictionary(fc.string(), fc.jsonValue()).map((rest) => ({ ...rest, ...head })));
    fc.assert(
      fc.property(event, (value) => {
        expect(parseEventLine(JSON.stringify(value))).toEqual(JSON.parse(JSON.stringify(value)));
      }),
      RUNS,
    );
  });
});
