// What was sent from this composer, recalled with the arrow keys. Kept in
// memory only, like the draft.

export const HISTORY_LIMIT = 100;

export interface ComposerHistory {
  /** Sent texts, oldest first. */
  entries: readonly string[];
  /** How many places back from the newest entry the draft shows; -1 while not browsing. */
  index: number;
  /** The draft as it was when browsing began, given back when it ends. */
  saved: string;
}

export const EMPTY_HISTORY: ComposerHistory = { entries: [], index: -1, saved: "" };

/** Records a sent text (the caller trims it) and ends browsing. */
export function recordHistory(history: ComposerHistory, text: string): ComposerHistory {
  const entries = [...history.entries, text];
  if (entries.length > HISTORY_LIMIT) entries.splice(0, entries.length - HISTORY_LIMIT);
  return { entries, index: -1, saved: "" };
}

export interface HistoryStep {
  history: ComposerHistory;
  /** The draft to show. */
  draft: string;
}

/** One entry further back, or null when there is none. */
export function stepBack(history: ComposerHistory, draft: string): HistoryStep | null {
  const { entries, index } = history;
  if (index + 1 >= entries.length) return null;
  const next = index + 1;
  const saved = index === -1 ? draft : history.saved;
  return { history: { entries, index: next, saved }, draft: entries[entries.length - 1 - next] };
}

/** One entry forward; from the newest entry back to the saved draft; null while not browsing. */
export function stepForward(history: ComposerHistory): HistoryStep | null {
  const { entries, index } = history;
  if (index < 0) return null;
  if (index === 0) return { history: { entries, index: -1, saved: "" }, draft: history.saved };
  const next = index - 1;
  return { history: { ...history, index: next }, draft: entries[entries.length - 1 - next] };
}
