import { beforeEach, describe, expect, it, vi } from "vitest";
import {
  CURRENCY_EVENT,
  CURRENCY_STORAGE_KEY,
  getCurrency,
  parseStoredCurrency,
  resetCurrencyForTests,
  subscribeCurrency,
  toggleCurrency,
} from "./currency";

describe("display currency", () => {
  beforeEach(() => {
    localStorage.clear();
    resetCurrencyForTests();
  });

  it.each([
    ["USD", "USD"],
    ["CNY", "CNY"],
    ["usd", "CNY"],
    ["", "CNY"],
    [null, "CNY"],
  ] as const)("stored %j reads as %s", (raw, expected) => {
    expect(parseStoredCurrency(raw)).toBe(expected);
  });

  it("toggles, stores the value and notifies the window", () => {
    const heard: unknown[] = [];
    const onEvent = (e: Event) => heard.push((e as CustomEvent).detail);
    window.addEventListener(CURRENCY_EVENT, onEvent);
    const listener = vi.fn();
    const unsubscribe = subscribeCurrency(listener);

    expect(getCurrency()).toBe("CNY");
    expect(toggleCurrency()).toBe("USD");
    expect(localStorage.getItem(CURRENCY_STORAGE_KEY)).toBe("USD");
    expect(toggleCurrency()).toBe("CNY");
    expect(heard).toEqual(["USD", "CNY"]);
    expect(listener).toHaveBeenCalledTimes(2);

    unsubscribe();
    window.removeEventListener(CURRENCY_EVENT, onEvent);
  });

  it("adopts only exact values broadcast by another part of the window", () => {
    const listener = vi.fn();
    const unsubscribe = subscribeCurrency(listener);
    window.dispatchEvent(new CustomEvent(CURRENCY_EVENT, { detail: "EUR" }));
    expect(getCurrency()).toBe("CNY");
    window.dispatchEvent(new CustomEvent(CURRENCY_EVENT, { detail: "USD" }));
    expect(getCurrency()).toBe("USD");
    expect(listener).toHaveBeenCalledTimes(1);
    unsubscribe();
  });

  it("still switches when storage throws", () => {
    const setItem = vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new Error("quota");
    });
    expect(toggleCurrency()).toBe("USD");
    setItem.mockRestore();
  });
});
