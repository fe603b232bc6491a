import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { parseEventLine, type IncomingEvent } from "../protocol";
import { applyIncoming } from "./apply-incoming";
import { createInitialState } from "./initial-state";

// A field's value as the agent writes it in its line: any JSON, including the
// numbers that read as Infinity ("1e400") or -0.
const fieldText = fc.oneof(
  fc.double({ noNaN: true, noDefaultInfinity: true }).map(String),
  fc.integer().map(String),
  fc.constantFrom("1e400", "-1e400", "-0", "1e-400", "9007199254740993", "null", "true", "[]", "{}"),
  fc.string().map((s) => JSON.stringify(s)),
);

const usageText = fc
  .dictionary(
    fc.constantFrom("prompt_tokens", "prompt_cache_hit_tokens", "prompt_cache_miss_tokens", "completion_tokens"),
    fieldText,
  )
  .map((fields) => `{${Object.entries(fields).map(([key, text]) => `"${key}":${text}`).join(",")}}`);

const totalsOf = (line: string) => applyIncoming(createInitialState(), parseEventLine(line) as IncomingEvent).usage;

describe("model.final's usage from any agent", () => {
  it("keeps every usage total a finite number", () => {
    fc.assert(
      fc.property(usageText, fieldText, (usage, cost) => {
        const totals = totalsOf(`{"type":"model.final","turn":1,"costUsd":${cost},"usage":${usage}}`);
        for (const value of Object.values(totals)) {
          if (typeof value === "number") expect(Number.isFinite(value)).toBe(true);
        }
      }),
      { numRuns: 300 },
    );
  });

  it.each([
    ["a prompt count past the largest number", `{"prompt_tokens":1e400,"prompt_cache_hit_tokens":5}`],
    ["a miss count past the largest number", `{"prompt_cache_miss_tokens":-1e400,"prompt_cache_hit_tokens":5}`],
  ])("counts %s as not reported", (_name, usage) => {
    const totals = totalsOf(`{"type":"model.final","turn":1,"usage":${usage}}`);
    expect(totals.totalPromptTokens).toBe(5);
    expect(totals.cacheHitTokens).toBe(5);
    expect(totals.cacheMissTokens).toBe(0);
  });

  it.each<[string, string, Record<string, number | null>]>([
    [
      "two counts whose sum passes the largest number stay finite",
      `{"prompt_cache_hit_tokens":1e308,"prompt_cache_miss_tokens":1e308}`,
      { totalPromptTokens: 1e308, cacheHitTokens: 1e308, cacheMissTokens: 1e308 },
    ],
    [
      "negative counts count as not reported",
      `{"prompt_cache_hit_tokens":-4.9896007738367995e+292,"prompt_cache_miss_tokens":-1.7976931348623153e+308,"completion_tokens":-3}`,
      { totalPromptTokens: 0, cacheHitTokens: 0, cacheMissTokens: 0, totalCompletionTokens: 0, lastCallCacheHit: null },
    ],
  ])("%s", (_name, usage, expected) => {
    expect(totalsOf(`{"type":"model.final","turn":1,"usage":${usage}}`)).toMatchObject(expected);
  });

  it("keeps a total that the next call would take past the largest number", () => {
    const line = `{"type":"model.final","turn":1,"costUsd":1.5e308,"usage":{"prompt_tokens":1.5e308}}`;
    const once = applyIncoming(createInitialState(), parseEventLine(line) as IncomingEvent);
    const twice = applyIncoming(once, parseEventLine(line) as IncomingEvent).usage;
    expect(twice.totalPromptTokens).toBe(1.5e308);
    expect(twice.totalCostUsd).toBe(1.5e308);
  });
});
