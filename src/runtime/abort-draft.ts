// An abort may give the interrupted request back to the composer, so the user
// can edit and resend it instead of retyping it.

/** Where a recorded request came from; side questions are never given back. */
export type AbortDraftSource = "user_input" | "btw" | "skill_run";

export type AbortDraftChange = { type: "record"; source: AbortDraftSource; text: string } | { type: "clear" };

/** The candidate after a send (record) or after the request can no longer be aborted (clear). */
export function nextAbortDraftCandidate(change: AbortDraftChange): string | null {
  if (change.type === "clear" || change.source === "btw") return null;
  const text = change.text.trim();
  return text === "" ? null : text;
}

/**
 * The text an abort puts back into the composer, or null. What the user is
 * typing is never overwritten.
 */
export function restoreAbortedDraft(draft: string, candidate: string | null): string | null {
  if (candidate === null || candidate.trim() === "") return null;
  if (draft.trim() !== "") return null;
  return candidate;
}
