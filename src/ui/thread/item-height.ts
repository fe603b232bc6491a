// A guess at an item's height before it is first drawn. Only its stability
// matters much: drawn items are measured, and the guess decides where the
// undrawn ones lie, so the same conversation must always get the same guesses.
import type { ChatMessage } from "../../state";

const LINE = 22;
const USER_CHARS_PER_LINE = 60;
const TEXT_CHARS_PER_LINE = 88;

function lines(text: string, perLine: number): number {
  let count = 0;
  for (const line of text.split("\n")) count += Math.max(1, Math.ceil(line.length / perLine));
  return count;
}

/** A guess at the height of Markdown `text` drawn in the thread's column. */
export function estimateTextHeight(text: string): number {
  return lines(text, TEXT_CHARS_PER_LINE) * LINE;
}

export function estimateItemHeight(message: ChatMessage): number {
  switch (message.kind) {
    case "user":
      return 40 + lines(message.text, USER_CHARS_PER_LINE) * LINE;
    case "assistant": {
      let height = 24;
      for (const s of message.segments) {
        if (s.kind === "text") height += estimateTextHeight(s.text) + 12;
        // Reasoning and tool cards are drawn closed.
        else height += 52;
      }
      return height;
    }
    case "error":
      return 64;
    case "warning":
    case "status":
      return 24;
    case "interrupted":
      return 40;
  }
}
