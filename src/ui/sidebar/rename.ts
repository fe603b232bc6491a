// The rules of renaming a session in place.

export const RENAME_MAX_CHARS = 200;

/** At most `RENAME_MAX_CHARS` characters, counted in code points so no pair is split. */
export function clipTitle(text: string): string {
  const chars = Array.from(text);
  return chars.length > RENAME_MAX_CHARS ? chars.slice(0, RENAME_MAX_CHARS).join("") : text;
}

/**
 * The title to send for `draft`, or null when nothing changes. An empty title
 * is sent when the session had one: it clears it.
 */
export function renameCommit(draft: string, currentSummary: string | undefined): string | null {
  const next = clipTitle(draft.trim());
  return next === (currentSummary?.trim() ?? "") ? null : next;
}

export type RenameHint = "clears" | "limit" | "duplicate";

/**
 * What the field tells the user about the draft before it is committed: that
 * an empty title falls back to the automatic one, that the limit is reached,
 * or that another session already goes by this title (allowed, but worth
 * knowing, since the two rows will look alike).
 */
export function renameHint(
  draft: string,
  currentSummary: string | undefined,
  otherTitles: readonly string[],
): RenameHint | null {
  const next = clipTitle(draft.trim());
  if (next === "") return currentSummary?.trim() ? "clears" : null;
  if (Array.from(draft).length >= RENAME_MAX_CHARS) return "limit";
  const lower = next.toLowerCase();
  if (next !== (currentSummary?.trim() ?? "") && otherTitles.some((title) => title.toLowerCase() === lower)) return "duplicate";
  return null;
}
