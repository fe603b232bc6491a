// How the status bar and the jobs popover write money, token counts and
// durations. Agents send what they send: anything that is not a finite
// number is shown as its zero form rather than as "NaN".
import type { DisplayCurrency } from "./currency";

/** Costs are held in US dollars; CNY is shown at this fixed rate. */
export const USD_TO_CNY = 7.2;

const CURRENCY_SYMBOL: Readonly<Record<DisplayCurrency, string>> = { CNY: "¥", USD: "$" };

function finite(value: unknown): number {
  return typeof value === "number" && Number.isFinite(value) ? value : 0;
}

/** "$ 0.0123" or "¥ 0.0886": a cost in US dollars, in the display currency, four decimals. */
export function formatMoney(usd: number, currency: DisplayCurrency): string {
  const amount = currency === "CNY" ? finite(usd) * USD_TO_CNY : finite(usd);
  return `${CURRENCY_SYMBOL[currency]} ${amount.toFixed(4)}`;
}

/** 999 → "999", 1000 → "1.0k", 15360 → "15.4k". */
export function tokenLabel(count: number): string {
  const n = finite(count);
  if (n >= 1000) return `${(n / 1000).toFixed(1)}k`;
  return String(Math.round(n));
}

/** 999 → "999ms", 59 999 → "60.0s", 125 000 → "2m5s". */
export function formatElapsed(ms: number): string {
  const value = Math.max(0, finite(ms));
  if (value < 1000) return `${Math.floor(value)}ms`;
  const s = value / 1000;
  if (s < 60) return `${s.toFixed(1)}s`;
  return `${Math.floor(s / 60)}m${Math.floor(s % 60)}s`;
}
