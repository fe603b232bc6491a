/** How many lines of the agent's error output the failure screen shows. */
export const RECENT_STDERR_LINES = 12;

/** The list with `line` appended, keeping only the last `limit` lines. */
export function pushRecentLine(lines: readonly string[], line: string, limit = RECENT_STDERR_LINES): string[] {
  const next = [...lines, line];
  return next.length > limit ? next.slice(next.length - limit) : next;
}
