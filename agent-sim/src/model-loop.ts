import type { ApiMessage, ApiToolCall } from "./conversation.ts";
import { jsonObjectText } from "./conversation.ts";
import type { ChatRequest, ModelClient, ToolSpec } from "./model-client.ts";
import { describeFailure, retryDelay } from "./model-failure.ts";
import { CallAccumulator, type StreamPart, type StreamedToolCall } from "./model-stream.ts";
import { callTool, capResult, type ModelToolHost } from "./model-tools.ts";
import { costOf, usageFromReport } from "./pricing.ts";
import { scrubSecret } from "./scrub-secret.ts";
import { LoopError, TurnAborted, type ReportedUsage, type Turn } from "./turn.ts";

/** Model calls one turn may make before the loop stops and hands back to the user. */
export const MAX_MODEL_CALLS = 40;
/** The same call this many times in a row is a loop, not progress. */
const MAX_SAME_CALLS = 3;

export interface CallHooks {
  onPart(part: StreamPart): void;
  /** A failed attempt that will be tried again after a pause. */
  onRetry(message: string): void;
}

export interface CallContext {
  client: ModelClient;
  signal: AbortSignal;
  /** The key in use, removed from every text that leaves the loop. */
  secret: string;
  sleep(ms: number, signal: AbortSignal): Promise<void>;
}

/**
 * One streamed model call. Refusals before anything streamed (rate limits, server errors,
 * connection failures) are tried again after the pause the service asks for, or a growing
 * one; other failures and failures mid-stream end the call with a `LoopError` that says what
 * happened. An abort ends it with `TurnAborted`, whatever it was doing.
 */
export async function streamCall(ctx: CallContext, request: ChatRequest, hooks: CallHooks): Promise<CallAccumulator> {
  const { client, signal } = ctx;
  const failureContext = { baseUrl: client.config.baseUrl, model: client.config.model, secret: ctx.secret };
  let stream: AsyncIterable<unknown>;
  for (let attempt = 0; ; attempt++) {
    try {
      stream = await client.open(request, signal);
      break;
    } catch (err) {
      if (signal.aborted) throw new TurnAborted();
      const failure = describeFailure(err, failureContext);
      const delay = retryDelay(failure, attempt);
      if (delay === undefined) {
        if (failure.retry && failure.retryAfterMs !== undefined && attempt === 0)
          throw new LoopError(`${failure.message} It asks to wait ${Math.ceil(failure.retryAfterMs / 1000)} s; send the message again then.`, false);
        throw new LoopError(attempt > 0 ? `${failure.message} Gave up after ${attempt + 1} tries.` : failure.message, false);
      }
      hooks.onRetry(`${failure.message} Trying again in ${(delay / 1000).toFixed(delay < 1000 ? 1 : 0)} s.`);
      await ctx.sleep(delay, signal);
      if (signal.aborted) throw new TurnAborted();
    }
  }
  const acc = new CallAccumulator();
  try {
    for await (const chunk of stream) for (const part of acc.push(chunk)) hooks.onPart(part);
  } catch (err) {
    if (signal.aborted) throw new TurnAborted();
    throw new LoopError(describeFailure(err, failureContext).message, false);
  }
  // The library ends the stream quietly on abort and on a connection closed between events.
  if (signal.aborted) throw new TurnAborted();
  if (!acc.finished) throw new LoopError("The model's answer stopped before it was complete: the service closed the stream mid-answer.", false);
  return acc;
}

export interface TurnLoopContext extends CallContext {
  turn: Turn;
  /** The conversation so far, the user's message last; the loop appends to it. */
  messages: ApiMessage[];
  tools: ModelToolHost;
  toolSpecs: ToolSpec[];
  /** Why no further model call may be made (the budget is spent), or undefined. */
  stopReason(): string | undefined;
}

/**
 * The agent loop of one turn: the model answers, its tool calls run through the tool kit
 * (with the approvals of the edit mode) and their results go back to it, until it answers
 * without calling a tool. What the interface sees follows the protocol's order for each
 * call: the model's text and reasoning as they stream, a call's card as soon as its name is
 * known, its arguments once complete, then the call's usage, and then each result.
 */
export async function runTurnLoop(ctx: TurnLoopContext): Promise<void> {
  const { turn } = ctx;
  let lastCall = "";
  let sameCalls = 0;
  try {
    for (let n = 0; ; n++) {
      if (n >= MAX_MODEL_CALLS)
        throw new LoopError(`Stopped after ${MAX_MODEL_CALLS} model calls in one turn; send a message to let the agent go on.`, true);
      const stop = ctx.stopReason();
      if (stop) throw new LoopError(stop, false);
      turn.check();
      turn.beginCall();
      const ids = new Map<StreamedToolCall, string>();
      const acc = await streamCall(ctx, { messages: ctx.messages, tools: ctx.toolSpecs }, {
        onPart(part) {
          if (part.kind === "tool_named") {
            const callId = turn.nextCallId();
            ids.set(part.call, callId);
            turn.toolPreparing(callId, part.call.name);
          } else turn.delta(part.kind, part.text);
        },
        onRetry: (message) => turn.warning(message, "high"),
      });
      const calls = acc.calls.map((c) => ({ callId: ids.get(c) ?? turn.nextCallId(), name: c.name || "(unnamed)", args: c.args }));
      for (const c of calls) turn.toolIntent(c.callId, c.name, c.args);
      turn.endCall(reportedUsage(acc, ctx.client.config.model));
      if (acc.finishReason === "length") turn.warning("The model's answer reached its length limit and was cut off.", "high");
      ctx.messages.push(assistantMessage(acc, calls));
      if (calls.length === 0) return;
      for (const c of calls) {
        const signature = `${c.name}\n${c.args}`;
        sameCalls = signature === lastCall ? sameCalls + 1 : 1;
        lastCall = signature;
        if (sameCalls >= MAX_SAME_CALLS)
          throw new LoopError(`The model called ${c.name} with the same arguments ${MAX_SAME_CALLS} times in a row; the loop was stopped and that call dropped.`, true);
        const outcome = await turn.runTool(c.callId, async () => {
          const r = await callTool(ctx.tools, c.name, c.args);
          return { output: capResult(scrubSecret(r.output, ctx.secret)), ok: r.ok };
        });
        ctx.messages.push({ role: "tool", tool_call_id: c.callId, content: outcome.output });
      }
    }
  } catch (err) {
    turn.settleUnfinished(err instanceof TurnAborted ? "aborted by the user" : "not run: the turn ended before this call");
    throw err;
  }
}

export function reportedUsage(acc: CallAccumulator, model: string): ReportedUsage | undefined {
  const usage = usageFromReport(acc.usage);
  if (!usage) return undefined;
  const costUsd = costOf(model, usage);
  return costUsd === undefined ? { usage } : { usage, costUsd };
}

function assistantMessage(acc: CallAccumulator, calls: { callId: string; name: string; args: string }[]): ApiMessage {
  const message: Extract<ApiMessage, { role: "assistant" }> = { role: "assistant", content: acc.content || null };
  if (calls.length > 0) {
    message.tool_calls = calls.map<ApiToolCall>((c) => ({ id: c.callId, type: "function", function: { name: c.name, arguments: jsonObjectText(c.args) } }));
    // Reasoning that led to tool calls goes back within the turn, for services that continue it.
    if (acc.reasoning) message.reasoning_content = acc.reasoning;
  }
  if (message.content === null && calls.length === 0) message.content = "";
  return message;
}
