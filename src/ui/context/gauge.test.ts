import { describe, expect, it } from "vitest";
import { zeroUsage, type UsageStats } from "../../state";
import { computeGauge } from "./gauge";

const usage = (patch: Partial<UsageStats>): UsageStats => ({ ...zeroUsage(), ...patch });

describe("computeGauge", () => {
  it.each([
    [
      "the agent's breakdown with a last call that hit the cache",
      usage({ reservedTokens: 20_000, liveLogTokens: 5000, lastCallCacheHit: 30_000, lastCallCacheMiss: 4000 }),
      { reserved: 20_000, cached: 10_000, used: 4000, free: 966_000, total: 34_000 },
    ],
    [
      "hits below the reserved tokens cache nothing of the log",
      usage({ reservedTokens: 20_000, liveLogTokens: 0, lastCallCacheHit: 15_000, lastCallCacheMiss: 10_000 }),
      { reserved: 20_000, cached: 0, used: 5000, free: 975_000, total: 25_000 },
    ],
    [
      "a live log larger than the last call saw",
      usage({ reservedTokens: 1000, liveLogTokens: 8000, lastCallCacheHit: 3000, lastCallCacheMiss: 1000 }),
      { reserved: 1000, cached: 2000, used: 6000, free: 991_000, total: 9000 },
    ],
    ["nothing reported yet", usage({}), { reserved: 0, cached: 0, used: 0, free: 1_000_000, total: 0 }],
    [
      "missing, negative and non-numeric figures count as 0",
      usage({
        reservedTokens: -5 as number,
        liveLogTokens: "12" as unknown as number,
        lastCallCacheHit: Number.NaN,
        lastCallCacheMiss: null,
      }),
      { reserved: 0, cached: 0, used: 0, free: 1_000_000, total: 0 },
    ],
    [
      "a context over the window leaves nothing free",
      usage({ reservedTokens: 900_000, liveLogTokens: 300_000 }),
      { reserved: 900_000, cached: 0, used: 300_000, free: 0, total: 1_200_000 },
    ],
  ])("%s", (_, u, expected) => {
    expect(computeGauge(u)).toMatchObject(expected);
  });

  it("never draws segments wider than the bar together", () => {
    const { widths } = computeGauge(usage({ reservedTokens: 900_000, liveLogTokens: 300_000, lastCallCacheHit: 1_000_000 }));
    expect(widths.reserved).toBe(90);
    expect(widths.reserved + widths.cached + widths.used).toBeCloseTo(100);
    for (const w of Object.values(widths)) expect(w).toBeGreaterThanOrEqual(0);
    expect(computeGauge(usage({ reservedTokens: 20_000, lastCallCacheHit: 30_000, lastCallCacheMiss: 4000 })).widths).toEqual({
      reserved: 2,
      cached: 1,
      used: 0.4,
    });
  });
});
