import { describe, expect, it } from "vitest";
import { formatElapsed, formatMoney, tokenLabel } from "./format";

describe("formatMoney", () => {
  it.each([
    [0.0123, "USD", "$ 0.0123"],
    [0.0123, "CNY", "¥ 0.0886"],
    [0, "USD", "$ 0.0000"],
    [0, "CNY", "¥ 0.0000"],
    [12.5, "USD", "$ 12.5000"],
    [1, "CNY", "¥ 7.2000"],
    [0.00004, "USD", "$ 0.0000"],
    [Number.NaN, "CNY", "¥ 0.0000"],
    [Number.POSITIVE_INFINITY, "USD", "$ 0.0000"],
    ["0.5" as unknown as number, "USD", "$ 0.0000"],
  ] as const)("%s US dollars in %s read %s", (usd, currency, expected) => {
    expect(formatMoney(usd, currency)).toBe(expected);
  });
});

describe("tokenLabel", () => {
  it.each([
    [0, "0"],
    [999, "999"],
    [1000, "1.0k"],
    [1234, "1.2k"],
    [15360, "15.4k"],
    [1_000_000, "1000.0k"],
    [Number.NaN, "0"],
    [undefined as unknown as number, "0"],
  ])("%s tokens read %s", (n, expected) => {
    expect(tokenLabel(n)).toBe(expected);
  });
});

describe("formatElapsed", () => {
  it.each([
    [0, "0ms"],
    [999, "999ms"],
    [999.9, "999ms"],
    [1000, "1.0s"],
    [59_999, "60.0s"],
    [60_000, "1m0s"],
    [125_000, "2m5s"],
    [3_600_000, "60m0s"],
    // A start time ahead of the page's clock is no negative duration.
    [-5000, "0ms"],
    [Number.NaN, "0ms"],
  ])("%s ms reads %s", (ms, expected) => {
    expect(formatElapsed(ms)).toBe(expected);
  });
});
