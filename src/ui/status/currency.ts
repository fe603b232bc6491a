// The display currency is one window-wide preference. It is broadcast as a
// window event so every tab (and later the status bar) follows a toggle made
// anywhere, including the "/currency" slash command.
import { useSyncExternalStore } from "react";

export type DisplayCurrency = "CNY" | "USD";

export const CURRENCY_STORAGE_KEY = "veldrane.currency";
export const CURRENCY_EVENT = "veldrane:currency";

/** Only the exact text "USD" selects dollars; anything else (or nothing) is CNY. */
export function parseStoredCurrency(raw: string | null | undefined): DisplayCurrency {
  return raw === "USD" ? "USD" : "CNY";
}

function readStored(): DisplayCurrency {
  try {
    return parseStoredCurrency(localStorage.getItem(CURRENCY_STORAGE_KEY));
  } catch {
    return "CNY";
  }
}

let current: DisplayCurrency | null = null;
const listeners = new Set<() => void>();

export function getCurrency(): DisplayCurrency {
  if (current === null) current = readStored();
  return current;
}

function adopt(value: unknown): void {
  if (value !== "CNY" && value !== "USD") return;
  if (value === current) return;
  current = value;
  for (const listener of listeners) listener();
}

/** Flips CNY and USD, stores the new value and tells the whole window. */
export function toggleCurrency(): DisplayCurrency {
  const next: DisplayCurrency = getCurrency() === "USD" ? "CNY" : "USD";
  try {
    localStorage.setItem(CURRENCY_STORAGE_KEY, next);
  } catch {
    // Storage failures only cost persistence; the switch still applies.
  }
  window.dispatchEvent(new CustomEvent(CURRENCY_EVENT, { detail: next }));
  adopt(next);
  return next;
}

function onCurrencyEvent(event: Event): void {
  adopt((event as CustomEvent<unknown>).detail);
}

export function subscribeCurrency(listener: () => void): () => void {
  if (listeners.size === 0) window.addEventListener(CURRENCY_EVENT, onCurrencyEvent);
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
    if (listeners.size === 0) window.removeEventListener(CURRENCY_EVENT, onCurrencyEvent);
  };
}

export function useCurrency(): DisplayCurrency {
  return useSyncExternalStore(subscribeCurrency, getCurrency);
}

/** Forgets the cached value; for tests that change storage between cases. */
export function resetCurrencyForTests(): void {
  current = null;
}
