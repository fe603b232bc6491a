// Whether the app starts the agent again by itself after it ended: once,
// shortly after, for an agent that had got going; never in a tight loop.

/** At most this many automatic restarts within `AUTO_RESTART_WINDOW_MS`; after that only the user restarts. */
export const MAX_AUTO_RESTARTS = 3;
export const AUTO_RESTART_WINDOW_MS = 5 * 60_000;
/** An agent that ran this long counts as having got going, even if it announced nothing. */
export const SETTLED_UPTIME_MS = 10_000;
/** The wait before the first automatic restart; each further one within the window waits twice as long. */
export const FIRST_RESTART_DELAY_MS = 500;

export interface AgentEnd {
  now: number;
  /** When the agent that ended was started. */
  startedAt: number;
  /** It announced at least one tab: it got through its own start. */
  cameUp: boolean;
  /** When the earlier automatic restarts were made. */
  autoRestarts: readonly number[];
}

export type RestartDecision =
  /** `attempt` counts the automatic restarts within the window, this one included. */
  | { kind: "auto"; delayMs: number; attempt: number }
  /**
   * Only the user restarts: `crash_loop` when the guard's restarts are used up,
   * `early_exit` when an agent ended before it ever got going, which a blind
   * restart would most likely repeat.
   */
  | { kind: "manual"; reason: "crash_loop" | "early_exit" };

/** The automatic restarts that still count against the guard at `now`. */
export function recentRestarts(autoRestarts: readonly number[], now: number): number[] {
  return autoRestarts.filter((at) => now - at < AUTO_RESTART_WINDOW_MS);
}

export function decideRestart(end: AgentEnd): RestartDecision {
  const recent = recentRestarts(end.autoRestarts, end.now).length;
  if (recent >= MAX_AUTO_RESTARTS) return { kind: "manual", reason: "crash_loop" };
  const gotGoing = end.cameUp || end.now - end.startedAt >= SETTLED_UPTIME_MS;
  // Within a run of restarts a quick end is tried again (a passing fault may
  // clear); outside one it means the agent cannot start at all.
  if (recent === 0 && !gotGoing) return { kind: "manual", reason: "early_exit" };
  return { kind: "auto", delayMs: FIRST_RESTART_DELAY_MS * 2 ** recent, attempt: recent + 1 };
}
