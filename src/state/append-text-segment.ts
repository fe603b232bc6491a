import type { AssistantSegment } from "./types";

/**
 * Appends streamed text to a message's segments. Text joins the last segment
 * only when that one has the same kind, so answer text never merges into
 * reasoning and never into text that lies before a tool call.
 */
export function appendTextSegment(
  segments: AssistantSegment[],
  kind: "text" | "reasoning",
  text: string,
): AssistantSegment[] {
  const last = segments[segments.length - 1];
  if (last !== undefined && last.kind === kind) {
    if (text === "") return segments;
    const next = segments.slice();
    next[next.length - 1] = { kind, text: last.text + text };
    return next;
  }
  return [...segments, { kind, text }];
}
