import type { LoadedMessage } from "../../src/protocol.ts";
import { COMPACTION_SUMMARY_MARKER } from "../../packages/core-utils/src/compaction.ts";

/** A tool call in the chat completions format. */
export interface ApiToolCall {
  id: string;
  type: "function";
  function: { name: string; arguments: string };
}

/** A message of the chat completions API, as this agent sends it. */
export type ApiMessage =
  | { role: "system"; content: string }
  | { role: "user"; content: string }
  | { role: "assistant"; content: string | null; tool_calls?: ApiToolCall[]; reasoning_content?: string }
  | { role: "tool"; tool_call_id: string; content: string };

export interface History {
  /** The conversation the model sees, oldest first. */
  messages: ApiMessage[];
  /** The latest compaction summary (marker removed), which stands in for everything before it. */
  summary?: string;
}

/**
 * The model's view of a saved conversation. The session file is the one record of a
 * conversation, so loading, retry and new turns all start from it.
 *
 * - Everything before the latest compaction summary is left out; the summary replaces it.
 * - An assistant turn becomes one message per model call: text and tool calls, then one
 *   result message per call. Earlier reasoning is not sent back (services ignore or refuse it).
 * - Tool calls keep the ids the interface knows them by; arguments that never parsed go back
 *   as an empty object, since services refuse a history with broken JSON in it.
 * - User messages that follow each other (a turn that failed before any answer) are joined,
 *   because some chat templates insist that roles alternate.
 */
export function historyOf(saved: readonly LoadedMessage[]): History {
  let start = 0;
  let summary: string | undefined;
  saved.forEach((m, i) => {
    if (m.kind !== "assistant") return;
    const seg = m.segments.find((s) => s.kind === "text" && s.text.startsWith(COMPACTION_SUMMARY_MARKER));
    if (seg && seg.kind === "text") {
      start = i + 1;
      summary = seg.text.slice(COMPACTION_SUMMARY_MARKER.length);
    }
  });
  const messages: ApiMessage[] = [];
  for (const m of saved.slice(start)) {
    if (m.kind === "user") pushUser(messages, m.text);
    else messages.push(...assistantMessages(m.segments));
  }
  return summary === undefined ? { messages } : { messages, summary };
}

/** Appends a user message, joined to a user message right before it. */
export function pushUser(messages: ApiMessage[], text: string): void {
  const last = messages[messages.length - 1];
  if (last?.role === "user") last.content = `${last.content}\n\n${text}`;
  else messages.push({ role: "user", content: text });
}

function assistantMessages(segments: Extract<LoadedMessage, { kind: "assistant" }>["segments"]): ApiMessage[] {
  const out: ApiMessage[] = [];
  let text = "";
  let calls: ApiToolCall[] = [];
  let results: ApiMessage[] = [];
  const flush = () => {
    if (text !== "" || calls.length > 0) {
      out.push(calls.length > 0 ? { role: "assistant", content: text || null, tool_calls: calls } : { role: "assistant", content: text });
      out.push(...results);
    }
    text = "";
    calls = [];
    results = [];
  };
  for (const s of segments) {
    if (s.kind === "reasoning") continue;
    if (s.kind === "text") {
      // Text after tool calls belongs to the next model call.
      if (calls.length > 0) flush();
      text += s.text;
      continue;
    }
    calls.push({ id: s.callId, type: "function", function: { name: s.name, arguments: jsonObjectText(s.args) } });
    results.push({ role: "tool", tool_call_id: s.callId, content: s.result ?? "" });
  }
  flush();
  return out;
}

/** Arguments as a JSON object text; "{}" for text that is not one. */
export function jsonObjectText(args: string): string {
  try {
    const v = JSON.parse(args);
    if (typeof v === "object" && v !== null && !Array.isArray(v)) return args;
  } catch {
    /* fall through */
  }
  return "{}";
}
