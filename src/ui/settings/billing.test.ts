import { describe, expect, it } from "vitest";
import type { Balance } from "../../state";
import { balanceIsLow, balanceText, cacheHitRate, sessionCostText } from "./billing";

const balance = (patch: Partial<Balance>): Balance => ({ currency: "CNY", total: 0, isAvailable: true, infos: [], ...patch });

describe("billing figures", () => {
  it.each([
    [balance({ currency: "USD", total: 12.5 }), "$ 12.50", false],
    [balance({ currency: "CNY", total: 3.456 }), "¥ 3.46", false],
    [balance({ currency: "EUR", total: 1 }), "¥ 1.00", false],
    [balance({ total: 0, isAvailable: false }), "¥ 0.00", true],
    [null, "—", false],
  ])("balance %j reads %j, low: %s", (b, text, low) => {
    expect(balanceText(b)).toBe(text);
    expect(balanceIsLow(b)).toBe(low);
  });

  it.each([
    [0.5, "USD", "$ 0.5000"],
    [0.5, "CNY", "¥ 3.6000"],
    [0, "CNY", "¥ 0.0000"],
  ] as const)("a session cost of %s USD in %s reads %j", (usd, currency, text) => {
    expect(sessionCostText(usd, currency)).toBe(text);
  });

  it.each([
    [1500, 500, 75],
    [0, 0, 0],
    [1, 2, 33],
    [2, 1, 67],
    [10, 0, 100],
  ])("%i hit and %i miss tokens make %i%%", (hit, miss, rate) => {
    expect(cacheHitRate(hit, miss)).toBe(rate);
  });
});
