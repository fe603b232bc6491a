// Small list edits that keep the identity of everything they do not change:
// views compare messages by identity, so an untouched message must stay the
// same object and an unchanged list the same list.

import type { AssistantMessage, ChatMessage } from "./types";

/** Maps each message; the same list comes back when `fn` returned every message unchanged. */
export function mapMessages(messages: ChatMessage[], fn: (m: ChatMessage) => ChatMessage): ChatMessage[] {
  let out: ChatMessage[] | null = null;
  for (let i = 0; i < messages.length; i++) {
    const m = messages[i];
    const next = fn(m);
    if (next !== m) {
      out ??= messages.slice();
      out[i] = next;
    }
  }
  return out ?? messages;
}

/** Applies `fn` to every assistant message of `turn`; other messages pass through. */
export function mapAssistantsOfTurn(
  messages: ChatMessage[],
  turn: number,
  fn: (m: AssistantMessage) => AssistantMessage,
): ChatMessage[] {
  return mapMessages(messages, (m) => (m.kind === "assistant" && m.turn === turn ? fn(m) : m));
}

/** Settles every pending assistant message of `turn`, or of every turn when `turn` is undefined. */
export function settleAssistants(messages: ChatMessage[], turn?: number): ChatMessage[] {
  return mapMessages(messages, (m) =>
    m.kind === "assistant" && m.pending && (turn === undefined || m.turn === turn) ? { ...m, pending: false } : m,
  );
}

/** An emptied list, or the list itself when it already is empty. */
export function emptied<T>(list: T[]): T[] {
  return list.length === 0 ? list : [];
}

/** The list without the entries that match; the same list when none match. */
export function without<T>(list: T[], match: (item: T) => boolean): T[] {
  return list.some(match) ? list.filter((item) => !match(item)) : list;
}

/** `value` when it is a list, else an empty list: agent input is not trusted to have the right shape. */
export function asList<T>(value: unknown): T[] {
  return Array.isArray(value) ? (value as T[]) : [];
}
