// The Account & Billing page's figures: wallet balance, this session's cost in
// the display currency, and the cache hit rate.
import type { Balance } from "../../state";
import type { DisplayCurrency } from "../status/currency";

/** Display rate for costs the agent reports in US dollars. */
export const CNY_PER_USD = 7.2;

/** "$ 12.50" for a USD balance, "¥ 12.50" for any other currency, "—" without one. */
export function balanceText(balance: Balance | null): string {
  if (!balance) return "—";
  return `${balance.currency === "USD" ? "$" : "¥"} ${balance.total.toFixed(2)}`;
}

/** Only a balance the agent says is not available is insufficient; none at all is not. */
export function balanceIsLow(balance: Balance | null): boolean {
  return balance !== null && !balance.isAvailable;
}

export function sessionCostText(costUsd: number, currency: DisplayCurrency): string {
  if (currency === "USD") return `$ ${costUsd.toFixed(4)}`;
  return `¥ ${(costUsd * CNY_PER_USD).toFixed(4)}`;
}

/** Whole percent of prompt tokens served from the cache; 0 before any. */
export function cacheHitRate(hitTokens: number, missTokens: number): number {
  const total = hitTokens + missTokens;
  return total > 0 ? Math.round((hitTokens * 100) / total) : 0;
}

/** A token count with the platform locale's digit grouping (not the interface language's). */
export function groupDigits(n: number): string {
  return n.toLocaleString();
}
