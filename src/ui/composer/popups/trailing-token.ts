// The token at the very end of the draft ("/cmd" or "@path") drives the
// composer's popups, and picking a row rewrites exactly that token. The end of
// the draft counts, not the caret: the popups complete what is being typed last.

export type TrailingTokenKind = "slash" | "at";

export interface TrailingToken {
  kind: TrailingTokenKind;
  /** What follows the "/" or "@". */
  query: string;
  /** Where the "/" or "@" stands in the draft. */
  start: number;
}

// Start of text or white space, the sign, then non-white-space to the end.
const TRAILING = /(^|\s)([/@])(\S*)$/;

export function findTrailingToken(draft: string): TrailingToken | null {
  const match = TRAILING.exec(draft);
  if (!match) return null;
  const start = match.index + match[1].length;
  return { kind: match[2] === "/" ? "slash" : "at", query: match[3], start };
}

/** The draft without its trailing token and the white space before it. */
export function withoutTrailingToken(draft: string): string {
  const token = findTrailingToken(draft);
  if (!token) return draft;
  return draft.slice(0, token.start).trimEnd();
}

/** The draft with its trailing token (or, without one, nothing) replaced by `replacement`. */
export function replaceTrailingToken(draft: string, replacement: string): string {
  const token = findTrailingToken(draft);
  if (!token) return draft + replacement;
  return draft.slice(0, token.start) + replacement;
}

/**
 * The draft after picking `inserted` from a popup: the trailing token and the
 * space before it give way to `inserted` and a space, after one space when
 * any text is left.
 */
export function insertInPlaceOfToken(draft: string, inserted: string): string {
  const rest = withoutTrailingToken(draft);
  return rest === "" ? `${inserted} ` : `${rest} ${inserted} `;
}
