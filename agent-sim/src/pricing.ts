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
