import { APIConnectionError, APIConnectionTimeoutError, APIError } from "openai";
import { scrubSecret } from "./scrub-secret.ts";

/** What went wrong with a model call, in words for the user, and whether waiting may help. */
export interface ModelFailure {
  message: string;
  /** "rate_limit" and "transient" failures are worth another try; others are not. */
  retry?: "rate_limit" | "transient";
  /** How long the service asked us to wait, when it said so. */
  retryAfterMs?: number;
  /** The HTTP status, when the service answered with one. */
  status?: number;
}

export interface FailureContext {
  baseUrl: string;
  model: string;
  /** The key sent to the service: removed from every text, whatever echoed it. */
  secret?: string;
}

/** Longest wait on a rate limit that the loop sits out by itself. */
export const MAX_RETRY_AFTER_MS = 60_000;
const BACKOFF_BASE_MS = 500;
const MAX_RATE_LIMIT_RETRIES = 3;
const MAX_TRANSIENT_RETRIES = 2;

/**
 * The user's reading of an error thrown by the client library or by the stream. An error
 * body from the service is quoted, cut to one short line and scrubbed of the key.
 */
export function describeFailure(err: unknown, ctx: FailureContext): ModelFailure {
  // Scrubbed before it is cut, so no piece of the key survives at the cut.
  const clean = (text: string) => oneLine(scrubSecret(text, ctx.secret));
  if (err instanceof APIConnectionTimeoutError) {
    return { message: `The model service at ${ctx.baseUrl} did not answer in time.`, retry: "transient" };
  }
  if (err instanceof APIConnectionError) {
    const cause = clean(causeText(err));
    return { message: `Could not reach the model service at ${ctx.baseUrl}${cause ? `: ${cause}` : ""}.`, retry: "transient" };
  }
  if (err instanceof APIError && typeof err.status === "number") {
    const status = err.status;
    const detail = clean(errorDetail(err));
    const said = `(${status}${detail ? `: ${detail}` : ""})`;
    if (status === 401)
      return { status, message: `The model service refused the API key ${said}. Save a valid key in the settings.` };
    if (status === 403) return { status, message: `The model service refused the request ${said}.` };
    if (status === 402) return { status, message: `The model service account cannot pay for the request ${said}.` };
    if (status === 404)
      return { status, message: `The model service at ${ctx.baseUrl} has no chat completions for the model "${ctx.model}" ${said}. Check the base URL and the model id.` };
    if (status === 429) return { status, message: `The model service's rate limit was reached ${said}.`, retry: "rate_limit", retryAfterMs: retryAfter(err.headers) };
    if (status === 408 || status >= 500)
      return { status, message: `The model service failed ${said}.`, retry: "transient", retryAfterMs: retryAfter(err.headers) };
    return { status, message: `The model service rejected the request ${said}.` };
  }
  if (err instanceof APIError) {
    // An error object inside the stream itself (`data: {"error": …}`).
    const detail = clean(errorDetail(err));
    return { message: `The model service reported an error mid-answer${detail ? `: ${detail}` : ""}.` };
  }
  if (err instanceof SyntaxError) return { message: "The model service sent a malformed stream event (not JSON); the answer was cut off." };
  // What is left comes from reading the body: the connection broke while the answer streamed.
  const cause = err instanceof Error ? (err.cause as Error | undefined)?.message ?? err.message : String(err);
  const text = clean(cause);
  return { message: `The connection to the model service broke off mid-answer${text ? ` (${text})` : ""}.` };
}

/**
 * How long to wait before the next try (`attempt` counts from 0), or undefined when the
 * failure is final: not worth retrying, retried often enough, or asking for a longer wait than
 * the loop sits out on its own.
 */
export function retryDelay(failure: ModelFailure, attempt: number): number | undefined {
  if (failure.retry === "rate_limit") {
    if (attempt >= MAX_RATE_LIMIT_RETRIES) return undefined;
    if (failure.retryAfterMs !== undefined) return failure.retryAfterMs <= MAX_RETRY_AFTER_MS ? failure.retryAfterMs : undefined;
    return BACKOFF_BASE_MS * 2 ** attempt;
  }
  if (failure.retry === "transient") {
    if (attempt >= MAX_TRANSIENT_RETRIES) return undefined;
    return Math.min(failure.retryAfterMs ?? BACKOFF_BASE_MS * 2 ** attempt, MAX_RETRY_AFTER_MS);
  }
  return undefined;
}

/** The wait a response asks for: `retry-after-ms`, or `retry-after` in seconds or as a date. */
export function retryAfter(headers: Headers | undefined, now = Date.now()): number | undefined {
  const ms = Number(headers?.get("retry-after-ms") ?? NaN);
  if (Number.isFinite(ms) && ms >= 0) return Math.round(ms);
  const value = headers?.get("retry-after")?.trim();
  if (!value) return undefined;
  if (/^\d+(\.\d+)?$/.test(value)) return Math.round(Number(value) * 1000);
  const at = Date.parse(value);
  return Number.isNaN(at) ? undefined : Math.max(0, at - now);
}

function errorDetail(err: APIError): string {
  const body = err.error as Record<string, unknown> | string | undefined;
  if (typeof body === "string") return body;
  if (body && typeof body === "object") {
    if (typeof body.message === "string") return body.message;
    const inner = body.error as Record<string, unknown> | undefined;
    if (inner && typeof inner.message === "string") return inner.message;
  }
  // The library's own message starts with the status; what follows is the body as text.
  return err.message.replace(/^\d{3}\s*/, "").replace(/^status code \(no body\)$/, "");
}

function causeText(err: Error): string {
  const cause = err.cause as (Error & { code?: string }) | undefined;
  if (!cause) return err.message === "Connection error." ? "" : err.message;
  const inner = cause.cause as (Error & { code?: string }) | undefined;
  return inner?.code ?? cause.code ?? inner?.message ?? cause.message;
}

function oneLine(text: string): string {
  const flat = text.replace(/\s+/g, " ").trim();
  return flat.length > 300 ? `${flat.slice(0, 297)}…` : flat;
}
