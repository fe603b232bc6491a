// The context gauge: how the model's context window splits into the fixed
// preamble (reserved), the part of the log the provider served from its cache,
// the rest of the log, and what is left. Missing or odd figures count as 0, so
// no count is negative and the segments never add up to more than the bar.
import type { UsageStats } from "../../state";

/** The context window the gauge assumes. */
export const CONTEXT_MAX_TOKENS = 1_000_000;

export interface GaugeFigures {
  reserved: number;
  cached: number;
  used: number;
  free: number;
  /** reserved + used + cached: the heading's figure. */
  total: number;
  /** Width of each segment in percent of the bar, from the left, never more than 100 together. */
  widths: { reserved: number; cached: number; used: number };
}

function count(value: unknown): number {
  return typeof value === "number" && Number.isFinite(value) && value > 0 ? value : 0;
}

export function computeGauge(usage: UsageStats): GaugeFigures {
  const reserved = count(usage.reservedTokens);
  const hit = count(usage.lastCallCacheHit);
  const miss = count(usage.lastCallCacheMiss);
  const observedLog = Math.max(0, hit + miss - reserved);
  const log = Math.max(count(usage.liveLogTokens), observedLog);
  const cached = Math.min(log, Math.max(0, hit - reserved));
  const used = Math.max(0, log - cached);
  const free = Math.max(0, CONTEXT_MAX_TOKENS - reserved - used - cached);
  let room = 100;
  const width = (value: number) => {
    const w = Math.min(room, (value * 100) / CONTEXT_MAX_TOKENS);
    room -= w;
    return w;
  };
  const widths = { reserved: width(reserved), cached: width(cached), used: width(used) };
  return { reserved, cached, used, free, total: reserved + used + cached, widths };
}
