// Finding text in a conversation. Matching runs over the stored items, not the
// drawn page, so a long conversation is searched whole even though only the
// part near the view is in the document.
import { isCompactionSummary } from "../../protocol";
import type { ChatMessage } from "../../state";

/** One occurrence: the item it is in, and which of that item's occurrences it is. */
export interface FindMatch {
  item: number;
  nth: number;
}

/**
 * The texts of an item the thread shows open, in the order it shows them.
 * Reasoning, tool cards and compaction summaries are drawn closed, so what
 * they hold is not on screen to be found.
 */
export function shownTexts(message: ChatMessage): string[] {
  switch (message.kind) {
    case "user":
    case "status":
    case "warning":
      return [message.text];
    case "assistant":
      return message.segments.flatMap((s) => (s.kind === "text" && s.text.trim() !== "" && !isCompactionSummary(s.text) ? [s.text] : []));
    case "error":
      return [message.message];
    case "interrupted":
      return [];
  }
}

/**
 * Folds case without changing the length, so offsets found in the folded text
 * hold in the original (a few letters grow when lowered; those stay as they are).
 */
export function foldCase(text: string): string {
  const lower = text.toLowerCase();
  if (lower.length === text.length) return lower;
  let out = "";
  for (const ch of text) {
    const l = ch.toLowerCase();
    out += l.length === ch.length ? l : ch;
  }
  return out;
}

/** Where `query` (already folded) starts in `text`, without overlaps. */
export function occurrences(text: string, foldedQuery: string): number[] {
  const at: number[] = [];
  if (foldedQuery === "") return at;
  const folded = foldCase(text);
  for (let i = folded.indexOf(foldedQuery); i >= 0; i = folded.indexOf(foldedQuery, i + foldedQuery.length)) at.push(i);
  return at;
}

/** Every occurrence of `query` in the items, case-insensitive, in reading order. A blank query finds nothing. */
export function findMatches(items: readonly ChatMessage[], query: string): FindMatch[] {
  const matches: FindMatch[] = [];
  if (query.trim() === "") return matches;
  const folded = foldCase(query);
  items.forEach((message, item) => {
    let nth = 0;
    for (const text of shownTexts(message)) {
      const count = occurrences(text, folded).length;
      for (let k = 0; k < count; k++) matches.push({ item, nth: nth++ });
    }
  });
  return matches;
}

/** Where match `nth` of an item lies: which of its shown texts, and the offset in that text; null when there is no such match. */
export function matchPlace(message: ChatMessage, query: string, nth: number): { text: number; offset: number } | null {
  const folded = foldCase(query);
  let seen = 0;
  const texts = shownTexts(message);
  for (let i = 0; i < texts.length; i++) {
    const at = occurrences(texts[i], folded);
    if (nth < seen + at.length) return { text: i, offset: at[nth - seen] };
    seen += at.length;
  }
  return null;
}

/** The match after (`step` 1) or before (`step` −1) `current`, wrapping; −1 when there are none. */
export function stepMatch(current: number, count: number, step: 1 | -1): number {
  if (count === 0) return -1;
  if (current < 0 || current >= count) return step === 1 ? 0 : count - 1;
  return (current + step + count) % count;
}

/**
 * The match to show first for a new query: the first one at or after the
 * item the view shows (so typing does not throw the view to the top), else the first.
 */
export function firstMatchFrom(matches: readonly FindMatch[], item: number): number {
  if (matches.length === 0) return -1;
  const at = matches.findIndex((m) => m.item >= item);
  return at >= 0 ? at : 0;
}
