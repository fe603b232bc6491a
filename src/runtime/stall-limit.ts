// How long a busy turn may go without a word from the agent before the tab
// says so: a display preference, kept in the page's storage like the others.

export const STALL_LIMIT_KEY = "veldrane.stallSeconds";
export const DEFAULT_STALL_SECONDS = 120;
/** Below a second every pause between two tokens would count; above an hour nobody waits. */
export const MIN_STALL_SECONDS = 1;
export const MAX_STALL_SECONDS = 3600;

/** The stored text as whole seconds within the bounds; anything else is the default. */
export function parseStallSeconds(raw: string | null): number {
  if (raw === null || raw.trim() === "") return DEFAULT_STALL_SECONDS;
  const seconds = Number(raw);
  if (!Number.isFinite(seconds)) return DEFAULT_STALL_SECONDS;
  return Math.min(MAX_STALL_SECONDS, Math.max(MIN_STALL_SECONDS, Math.round(seconds)));
}

export function readStallSeconds(): number {
  try {
    return parseStallSeconds(localStorage.getItem(STALL_LIMIT_KEY));
  } catch {
    return DEFAULT_STALL_SECONDS;
  }
}

/** Stores the limit (clamped); a storage failure leaves the default in force. */
export function writeStallSeconds(seconds: number): void {
  try {
    localStorage.setItem(STALL_LIMIT_KEY, String(parseStallSeconds(String(seconds))));
  } catch {
    // Storage unavailable: the default applies.
  }
}

/** A limit typed by the user: whole seconds within the bounds, or null for anything else. */
export function typedStallSeconds(text: string): number | null {
  const trimmed = text.trim();
  if (!/^\d+$/.test(trimmed)) return null;
  const seconds = Number(trimmed);
  return seconds >= MIN_STALL_SECONDS && seconds <= MAX_STALL_SECONDS ? seconds : null;
}
