import OpenAI, { APIError } from "openai";
import type { ReasoningEffort } from "../../src/protocol.ts";
import type { ApiMessage } from "./conversation.ts";

/** The official endpoint of the default model family, used while no base URL is set. */
export const DEFAULT_BASE_URL = "https://api.deepseek.com";

export interface ModelConfig {
  baseUrl: string;
  apiKey: string;
  model: string;
  reasoningEffort: ReasoningEffort;
}

/** A tool offered to the model, in the chat completions format. */
export interface ToolSpec {
  type: "function";
  function: { name: string; description: string; parameters: Record<string, unknown> };
}

export interface ChatRequest {
  messages: ApiMessage[];
  tools?: ToolSpec[];
}

/**
 * The API's effort values. "max" has no counterpart of its own in the chat completions API;
 * the highest one it names stands in for it.
 */
const EFFORT: Record<ReasoningEffort, "low" | "medium" | "high"> = { low: "low", medium: "medium", high: "high", max: "high" };

/**
 * Fields that a service (for a model) refused with a 400, by base URL and model, so that a
 * refusal costs one extra request per agent run rather than one per call: `reasoning_effort`
 * is unknown to models without reasoning, `reasoning_content` in the history is refused by
 * some services that send it, and older servers know no `stream_options` (the usage report
 * is then left out).
 */
const refused = new Map<string, Set<OptionalField>>();
type OptionalField = "reasoning_effort" | "reasoning_content" | "stream_options";
const OPTIONAL_FIELDS: OptionalField[] = ["reasoning_effort", "reasoning_content", "stream_options"];

/**
 * A streamed chat completion from an OpenAI-compatible service. The client library does the
 * HTTP, the server-sent events and the errors; retries are left to the agent loop, which
 * tells the user about them, and the library logs nothing (its logs could reach the protocol
 * stream or show request details).
 */
export class ModelClient {
  private readonly client: OpenAI;

  constructor(readonly config: ModelConfig) {
    this.client = new OpenAI({
      apiKey: config.apiKey,
      baseURL: config.baseUrl.replace(/\/+$/, ""),
      maxRetries: 0,
      logLevel: "off",
    });
  }

  /**
   * Opens a streamed completion. An HTTP refusal (status and body) is thrown here, before
   * anything streamed, so the caller may retry it; failures mid-stream come from iterating.
   */
  async open(request: ChatRequest, signal: AbortSignal): Promise<AsyncIterable<unknown>> {
    const key = `${this.config.baseUrl}\n${this.config.model}`;
    const dropped = refused.get(key) ?? new Set<OptionalField>();
    refused.set(key, dropped);
    for (;;) {
      try {
        return await this.create(request, dropped, signal);
      } catch (err) {
        const field = err instanceof APIError && err.status === 400 ? OPTIONAL_FIELDS.find((f) => !dropped.has(f) && mentions(err, f)) : undefined;
        if (!field) throw err;
        dropped.add(field);
      }
    }
  }

  private create(request: ChatRequest, dropped: ReadonlySet<OptionalField>, signal: AbortSignal): Promise<AsyncIterable<unknown>> {
    const messages = dropped.has("reasoning_content")
      ? request.messages.map((m) => (m.role === "assistant" && m.reasoning_content !== undefined ? withoutReasoning(m) : m))
      : request.messages;
    const body: Record<string, unknown> = { model: this.config.model, messages, stream: true };
    if (!dropped.has("stream_options")) body.stream_options = { include_usage: true };
    if (request.tools && request.tools.length > 0) body.tools = request.tools;
    if (!dropped.has("reasoning_effort")) body.reasoning_effort = EFFORT[this.config.reasoningEffort];
    // The body carries fields some services add to the standard (reasoning_content in the
    // history), so it is passed as it is rather than through the library's narrower types.
    return this.client.chat.completions.create(body as unknown as OpenAI.ChatCompletionCreateParamsStreaming, { signal });
  }
}

function mentions(err: APIError, field: string): boolean {
  const loose = field.replace("_", "[_ ]");
  return new RegExp(loose, "i").test(`${err.message} ${JSON.stringify(err.error ?? "")}`);
}

function withoutReasoning(m: Extract<ApiMessage, { role: "assistant" }>): ApiMessage {
  const { reasoning_content: _dropped, ...rest } = m;
  return rest;
}
