import { appendTextSegment } from "./append-text-segment";
import { mapMessages } from "./message-list";
import type { DeltaBatchItem, State } from "./types";

/**
 * Joins neighbouring pieces of the same turn and channel, so a frame's worth
 * of deltas becomes a handful of appends instead of one per piece. Pieces are
 * joined in one pass with a list of parts, never by repeated concatenation.
 */
export function collapseDeltas(items: readonly DeltaBatchItem[]): DeltaBatchItem[] {
  const out: DeltaBatchItem[] = [];
  let parts: string[] = [];
  let head: DeltaBatchItem | undefined;
  for (const item of items) {
    if (head && head.turn === item.turn && head.channel === item.channel) {
      parts.push(item.text);
      continue;
    }
    if (head) out.push({ ...head, text: parts.join("") });
    head = item;
    parts = [item.text];
  }
  if (head) out.push({ ...head, text: parts.join("") });
  return out;
}

/** Applies one frame's deltas; equal to applying them one by one as `model.delta` events. */
export function applyDeltaBatch(state: State, items: readonly DeltaBatchItem[]): State {
  if (items.length === 0) return state;
  const entries = collapseDeltas(items).filter((e) => e.channel === "content" || e.channel === "reasoning");
  if (entries.length === 0) return state;
  const messages = mapMessages(state.messages, (m) => {
    if (m.kind !== "assistant") return m;
    let segments = m.segments;
    for (const e of entries) {
      if (e.turn === m.turn) segments = appendTextSegment(segments, e.channel === "content" ? "text" : "reasoning", e.text);
    }
    return segments === m.segments ? m : { ...m, segments };
  });
  return messages === state.messages ? state : { ...state, messages };
}
