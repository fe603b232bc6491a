// What each segment of the status bar shows, from the tab's state. Pure, so
// the rules are tested without drawing the bar.
import type { Balance, UsageStats } from "../../state";

/** The model provider's API host, shown while the agent reports no base URL. */
export const DEFAULT_API_HOST = "api.deepseek.com";

export type Connection = "offline" | "busy" | "online";

/** A count the agent reported, or 0 for anything missing, negative or not a number. */
export function tokenCount(value: unknown): number {
  return typeof value === "number" && Number.isFinite(value) && value > 0 ? value : 0;
}

export function connectionState(ready: boolean, busy: boolean): Connection {
  if (!ready) return "offline";
  return busy ? "busy" : "online";
}

/** The base URL without its scheme, or the default host. */
export function endpointLabel(baseUrl: string | undefined): string {
  const trimmed = typeof baseUrl === "string" ? baseUrl.trim() : "";
  if (trimmed === "") return DEFAULT_API_HOST;
  return trimmed.replace(/^https?:\/\//i, "");
}

/** Whole percent of the session's prompt tokens served from the cache; 0 before any. */
export function cachePercent(usage: UsageStats): number {
  const hit = tokenCount(usage.cacheHitTokens);
  const miss = tokenCount(usage.cacheMissTokens);
  if (hit + miss === 0) return 0;
  return Math.round((hit * 100) / (hit + miss));
}

/** The larger of what the session's calls sent and what the context holds now. */
export function shownTokens(usage: UsageStats): number {
  const prompt = tokenCount(usage.totalPromptTokens) || tokenCount(usage.cacheHitTokens) + tokenCount(usage.cacheMissTokens);
  const live = tokenCount(usage.reservedTokens) + tokenCount(usage.liveLogTokens);
  return Math.max(prompt, live);
}

/** The folder's last component, at slashes or backslashes; "ws" when there is none. */
export function workspaceName(dir: string): string {
  const parts = dir.split(/[\\/]/).filter((p) => p !== "");
  return parts.at(-1) ?? "ws";
}

function money(currency: unknown, total: unknown): string {
  const symbol = currency === "USD" ? "$" : "¥";
  const amount = typeof total === "number" && Number.isFinite(total) ? total.toFixed(2) : "—";
  return `${symbol} ${amount}`;
}

/** "¥ 12.50 / $ 1.00" from the per-currency items, else the overall balance, else "—". */
export function balanceLabel(balance: Balance | null): string {
  if (!balance) return "—";
  const items = Array.isArray(balance.infos)
    ? balance.infos.filter((i): i is Balance["infos"][number] => typeof i === "object" && i !== null)
    : [];
  if (items.length > 0) return items.map((i) => money(i.currency, i.total)).join(" / ");
  return money(balance.currency, balance.total);
}

/**
 * Where the workspace switcher opens for a segment: its bottom edge 6 px
 * above the segment, its left edge at the segment's.
 */
export function switcherAnchor(segment: { top: number; left: number }, windowHeight: number): { bottom: number; left: number } {
  return { bottom: windowHeight - segment.top + 6, left: segment.left };
}
