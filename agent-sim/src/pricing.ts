import type { ModelUsage } from "../../src/protocol.ts";

/** US dollars per million tokens, by kind; the stand-in's prices, close to the provider's list. */
const PRICE_PER_MTOK = { cacheHit: 0.07, cacheMiss: 0.27, completion: 1.1 };

/** The tokens a text costs, by the usual four-characters rule of thumb. */
export function tokensOf(text: string): number {
  return Math.ceil(text.length / 4);
}

export interface CallUsage {
  usage: Required<ModelUsage>;
  costUsd: number;
}

/**
 * The usage of one model call: the prompt is the fixed preamble plus the conversation so far;
 * whatever the previous call already sent counts as a cache hit.
 */
export function callUsage(promptTokens: number, cachedTokens: number, completionTokens: number): CallUsage {
  const hit = Math.min(cachedTokens, promptTokens);
  const miss = promptTokens - hit;
  const cost =
    (hit * PRICE_PER_MTOK.cacheHit + miss * PRICE_PER_MTOK.cacheMiss + completionTokens * PRICE_PER_MTOK.completion) / 1e6;
  return {
    usage: {
      prompt_tokens: promptTokens,
      prompt_cache_hit_tokens: hit,
      prompt_cache_miss_tokens: miss,
      completion_tokens: completionTokens,
    },
    // Rounded so that sums stay readable and transcripts stay stable.
    costUsd: Math.round(cost * 1e8) / 1e8,
  };
}

/**
 * The price of a call to `model` with this usage, or undefined for a model the price list does
 * not know (a local server, another provider): no cost is better than an invented one.
 */
export function costOf(model: string, usage: Required<ModelUsage>): number | undefined {
  if (!/^deepseek-/i.test(model)) return undefined;
  const cost =
    (usage.prompt_cache_hit_tokens * PRICE_PER_MTOK.cacheHit +
      usage.prompt_cache_miss_tokens * PRICE_PER_MTOK.cacheMiss +
      usage.completion_tokens * PRICE_PER_MTOK.completion) /
    1e6;
  return Math.round(cost * 1e8) / 1e8;
}

/**
 * The usage block of a chat completion as the protocol carries it. Services differ in where
 * they report cached prompt tokens: DeepSeek as `prompt_cache_hit_tokens` and
 * `prompt_cache_miss_tokens`, OpenAI as `prompt_tokens_details.cached_tokens`. Undefined when
 * the block says nothing usable.
 */
export function usageFromReport(raw: unknown): Required<ModelUsage> | undefined {
  if (typeof raw !== "object" || raw === null) return undefined;
  const u = raw as Record<string, unknown>;
  const count = (v: unknown) => (typeof v === "number" && Number.isFinite(v) && v >= 0 ? Math.round(v) : undefined);
  const details = typeof u.prompt_tokens_details === "object" && u.prompt_tokens_details !== null ? (u.prompt_tokens_details as Record<string, unknown>) : {};
  const reportedHit = count(u.prompt_cache_hit_tokens) ?? count(details.cached_tokens);
  const reportedMiss = count(u.prompt_cache_miss_tokens);
  const prompt = count(u.prompt_tokens) ?? (reportedHit ?? 0) + (reportedMiss ?? 0);
  const completion = count(u.completion_tokens);
  if (prompt === 0 && completion === undefined) return undefined;
  const hit = Math.min(reportedHit ?? 0, prompt);
  return {
    prompt_tokens: prompt,
    prompt_cache_hit_tokens: hit,
    prompt_cache_miss_tokens: reportedMiss ?? prompt - hit,
    completion_tokens: completion ?? 0,
  };
}
