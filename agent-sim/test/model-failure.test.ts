import { APIConnectionError, APIError } from "openai";
import { describe, expect, it } from "vitest";
import { describeFailure, retryAfter, retryDelay, type ModelFailure } from "../src/model-failure.ts";
import { scrubSecret } from "../src/scrub-secret.ts";

const ctx = { baseUrl: "http://127.0.0.1:9/v1", model: "m", secret: "sk-secret-0123456789" };
/** An HTTP error as the client library makes it: a JSON body is parsed, a text body becomes the message. */
const httpError = (status: number, body: unknown, headers: Record<string, string> = {}) =>
  typeof body === "string"
    ? APIError.generate(status, undefined, body, new Headers(headers))
    : APIError.generate(status, body as object, undefined, new Headers(headers));

describe("a failed model call, in words", () => {
  it("quotes the service, without the key, however the body echoed it", () => {
    const long = `${"x".repeat(290)} sk-secret-0123456789 and more`;
    for (const body of [{ error: { message: "bad key sk-secret-0123456789" } }, { error: "Bearer sk-secret-0123456789" }, long]) {
      const f = describeFailure(httpError(401, body), ctx);
      expect(f.message).not.toContain("sk-secret");
      expect(f.message).not.toMatch(/sk-secret-0|0123456789/);
    }
  });

  it.each<[string, unknown, Partial<ModelFailure> & { message: RegExp }]>([
    ["401", httpError(401, { error: { message: "no" } }), { status: 401, message: /^The model service refused the API key \(401: no\)/ }],
    ["404", httpError(404, { error: { message: "model not found" } }), { status: 404, message: /no chat completions for the model "m" \(404: model not found\)/ }],
    ["429 with retry-after-ms", httpError(429, {}, { "retry-after-ms": "250" }), { retry: "rate_limit", retryAfterMs: 250, message: /rate limit/ }],
    ["503", httpError(503, "down"), { retry: "transient", message: /^The model service failed \(503: down\)\.$/ }],
    ["400", httpError(400, { error: { message: "context too long" } }), { message: /^The model service rejected the request \(400: context too long\)\.$/ }],
    ["refused connection", new APIConnectionError({ cause: Object.assign(new Error("fetch failed"), { cause: Object.assign(new Error("connect ECONNREFUSED"), { code: "ECONNREFUSED" }) }) }), { retry: "transient", message: /^Could not reach the model service at http:\/\/127\.0\.0\.1:9\/v1: ECONNREFUSED\.$/ }],
    ["not JSON", new SyntaxError("Unexpected token"), { message: /malformed stream event/ }],
  ])("%s", (_name, err, expected) => {
    const { message, ...rest } = expected;
    const f = describeFailure(err, ctx);
    expect(f.message).toMatch(message);
    expect(f).toMatchObject(rest);
  });
});

describe("retries", () => {
  it.each<[string, ModelFailure, (number | undefined)[]]>([
    ["a rate limit backs off three times", { message: "", retry: "rate_limit" }, [500, 1000, 2000, undefined]],
    ["a rate limit waits what it asks for", { message: "", retry: "rate_limit", retryAfterMs: 3000 }, [3000, 3000, 3000, undefined]],
    ["a rate limit asking for more than a minute is not sat out", { message: "", retry: "rate_limit", retryAfterMs: 61_000 }, [undefined]],
    ["a server error is tried twice more", { message: "", retry: "transient" }, [500, 1000, undefined]],
    ["anything else is final", { message: "" }, [undefined]],
  ])("%s", (_name, failure, delays) => {
    expect(delays.map((_, attempt) => retryDelay(failure, attempt))).toEqual(delays);
  });

  it.each([
    [{ "retry-after": "2" }, 2000],
    [{ "retry-after": "0.5" }, 500],
    [{ "retry-after-ms": "120", "retry-after": "9" }, 120],
    [{ "retry-after": "Fri, 31 Jan 2025 09:45:10 GMT" }, 10_000],
    [{ "retry-after": "soon" }, undefined],
    [{}, undefined],
  ])("reads %j as %s ms", (headers, ms) => {
    expect(retryAfter(new Headers(headers), Date.UTC(2025, 0, 31, 9, 45, 0))).toBe(ms);
  });
});

it("scrubs the key and bearer tokens from any text", () => {
  expect(scrubSecret("key sk-secret-0123456789; Authorization: Bearer abc.def", "sk-secret-0123456789")).toBe("key [redacted]; Authorization: Bearer [redacted]");
  expect(scrubSecret("nothing here", undefined)).toBe("nothing here");
});
