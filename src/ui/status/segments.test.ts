import { describe, expect, it } from "vitest";
import { zeroUsage, type Balance, type UsageStats } from "../../state";
import {
  balanceLabel,
  cachePercent,
  connectionState,
  DEFAULT_API_HOST,
  endpointLabel,
  shownTokens,
  switcherAnchor,
  workspaceName,
} from "./segments";
import { tokenLabel } from "./format";

const usage = (patch: Partial<UsageStats>): UsageStats => ({ ...zeroUsage(), ...patch });
const balance = (patch: Partial<Balance>): Balance => ({ currency: "CNY", total: 0, isAvailable: true, infos: [], ...patch });

describe("status bar segments", () => {
  it.each([
    [false, false, "offline"],
    [false, true, "offline"],
    [true, true, "busy"],
    [true, false, "online"],
  ] as const)("ready %s, busy %s: %s", (ready, busy, expected) => {
    expect(connectionState(ready, busy)).toBe(expected);
  });

  it.each([
    [undefined, DEFAULT_API_HOST],
    ["", DEFAULT_API_HOST],
    ["   ", DEFAULT_API_HOST],
    ["https://api.example.com/v1", "api.example.com/v1"],
    ["HTTP://localhost:8080", "localhost:8080"],
    ["api.example.com", "api.example.com"],
  ])("base URL %j shows %s", (url, expected) => {
    expect(endpointLabel(url)).toBe(expected);
  });

  it("counts the cache totals when the session has no prompt total, and the live context when it is larger", () => {
    const u = usage({ cacheHitTokens: 300, cacheMissTokens: 700, reservedTokens: 500, liveLogTokens: 200 });
    expect(tokenLabel(shownTokens(u))).toBe("1.0k");
    expect(cachePercent(u)).toBe(30);
    expect(shownTokens(usage({ totalPromptTokens: 100, reservedTokens: 5000, liveLogTokens: 2000 }))).toBe(7000);
    expect(shownTokens(usage({ totalPromptTokens: 9000, cacheHitTokens: 1, reservedTokens: 5000 }))).toBe(9000);
  });

  it.each([
    [usage({}), 0],
    [usage({ cacheHitTokens: 1, cacheMissTokens: 2 }), 33],
    [usage({ cacheHitTokens: 2, cacheMissTokens: 1 }), 67],
    [usage({ cacheHitTokens: -50, cacheMissTokens: 100 }), 0],
    [usage({ cacheHitTokens: "x" as unknown as number, cacheMissTokens: 100 }), 0],
  ])("cache rate of %j is %s %", (u, expected) => {
    expect(cachePercent(u)).toBe(expected);
  });

  it.each([
    ["/home/u/proj", "proj"],
    ["/home/u/proj/", "proj"],
    ["C:\\work\\proj", "proj"],
    ["C:\\work\\proj\\", "proj"],
    ["/", "ws"],
    ["", "ws"],
  ])("workspace %j is shown as %s", (dir, expected) => {
    expect(workspaceName(dir)).toBe(expected);
  });

  it.each([
    [null, "—"],
    [balance({ total: 3 }), "¥ 3.00"],
    [balance({ currency: "USD", total: 3.456 }), "$ 3.46"],
    [
      balance({ infos: [{ currency: "CNY", total: 12.5 }, { currency: "USD", total: 1 }] }),
      "¥ 12.50 / $ 1.00",
    ],
    [balance({ infos: [{ currency: "EUR", total: 2 }] }), "¥ 2.00"],
    // Whatever the agent sent instead of numbers or records: no crash, a dash for the amount.
    [balance({ total: "lots" as unknown as number }), "¥ —"],
    [balance({ infos: [null as never, { currency: "USD", total: undefined as unknown as number }] }), "$ —"],
    [balance({ infos: "none" as never, total: 1 }), "¥ 1.00"],
  ])("balance %j reads %s", (b, expected) => {
    expect(balanceLabel(b)).toBe(expected);
  });

  it("opens the workspace switcher 6 px above the segment, at its left edge", () => {
    expect(switcherAnchor({ top: 774, left: 640 }, 800)).toEqual({ bottom: 32, left: 640 });
  });
});
