/** A tool call as its pieces arrive: the name first, the arguments in fragments. */
export interface StreamedToolCall {
  /** The service's own id of the call, when it sends one. */
  id?: string;
  name: string;
  args: string;
}

/** What one chunk adds that the interface shows at once. */
export type StreamPart =
  | { kind: "content"; text: string }
  | { kind: "reasoning"; text: string }
  /** A tool call's name is known; its arguments are still streaming. */
  | { kind: "tool_named"; call: StreamedToolCall };

type Obj = Record<string, unknown>;
const isObj = (v: unknown): v is Obj => typeof v === "object" && v !== null && !Array.isArray(v);

/**
 * Gathers the chunks of one streamed chat completion (`chat.completion.chunk` objects) into
 * the answer, its reasoning, its tool calls, the finish reason and the usage report. Services
 * differ in the details and each is read here: reasoning arrives as `reasoning_content`
 * (DeepSeek, llama.cpp) or `reasoning` (Ollama and others); tool calls are keyed by `index`,
 * or sent whole without one; usage comes on the last choice chunk or on one of its own.
 * Anything of an unexpected shape is skipped rather than trusted.
 */
export class CallAccumulator {
  content = "";
  reasoning = "";
  readonly calls: StreamedToolCall[] = [];
  finishReason: string | undefined;
  usage: unknown;
  private readonly byIndex = new Map<number, StreamedToolCall>();

  push(chunk: unknown): StreamPart[] {
    if (!isObj(chunk)) return [];
    if (isObj(chunk.usage)) this.usage = chunk.usage;
    const choice = Array.isArray(chunk.choices) ? chunk.choices.find((c) => isObj(c) && (c.index === undefined || c.index === 0)) : undefined;
    if (!isObj(choice)) return [];
    if (typeof choice.finish_reason === "string") this.finishReason = choice.finish_reason;
    const delta = isObj(choice.delta) ? choice.delta : isObj(choice.message) ? choice.message : undefined;
    if (!delta) return [];
    const parts: StreamPart[] = [];
    const reasoning = typeof delta.reasoning_content === "string" ? delta.reasoning_content : delta.reasoning;
    if (typeof reasoning === "string" && reasoning !== "") {
      this.reasoning += reasoning;
      parts.push({ kind: "reasoning", text: reasoning });
    }
    if (typeof delta.content === "string" && delta.content !== "") {
      this.content += delta.content;
      parts.push({ kind: "content", text: delta.content });
    }
    if (Array.isArray(delta.tool_calls)) {
      delta.tool_calls.forEach((tc, position) => {
        if (!isObj(tc)) return;
        const named = this.addToolPiece(tc, position);
        if (named) parts.push({ kind: "tool_named", call: named });
      });
    }
    return parts;
  }

  /** True once the service said why the answer ended; a stream cut short never says it. */
  get finished(): boolean {
    return this.finishReason !== undefined;
  }

  /** Adds a fragment; returns the call when this fragment made its name known. */
  private addToolPiece(tc: Obj, position: number): StreamedToolCall | undefined {
    const fn = isObj(tc.function) ? tc.function : {};
    const id = typeof tc.id === "string" && tc.id !== "" ? tc.id : undefined;
    let call: StreamedToolCall | undefined;
    if (typeof tc.index === "number") call = this.byIndex.get(tc.index);
    else if (id) call = this.calls.find((c) => c.id === id);
    // Without an index, a fragment that names a tool starts a new call; one that only
    // continues arguments belongs to the call at its position, or else to the last call.
    if (!call && typeof tc.index !== "number" && typeof fn.name !== "string") call = this.calls[position] ?? this.calls.at(-1);
    const wasNamed = call !== undefined && call.name !== "";
    if (!call) {
      call = { name: "", args: "" };
      this.calls.push(call);
      if (typeof tc.index === "number") this.byIndex.set(tc.index, call);
    }
    if (id && !call.id) call.id = id;
    // Some services repeat the whole name on every fragment; a name is never split in practice.
    if (typeof fn.name === "string" && fn.name !== "" && call.name !== fn.name) call.name += fn.name;
    if (typeof fn.arguments === "string") call.args += fn.arguments;
    else if (isObj(fn.arguments)) call.args += JSON.stringify(fn.arguments);
    return !wasNamed && call.name !== "" ? call : undefined;
  }
}
