// The agent folds older turns into one assistant text that starts with this
// marker; both sides match it literally, so it must never be reworded.
export const COMPACTION_SUMMARY_MARKER =
  "[CONVERSATION HISTORY SUMMARY — earlier turns folded for context efficiency]\n\n";

/** True for a string that begins with the compaction marker; false for anything else. */
export function isCompactionSummary(text: unknown): text is string {
  return typeof text === "string" && text.startsWith(COMPACTION_SUMMARY_MARKER);
}

/** The summary without its marker; any other text comes back unchanged. */
export function stripCompactionMarker(text: string): string {
  return isCompactionSummary(text) ? text.slice(COMPACTION_SUMMARY_MARKER.length) : text;
}
