// How much newly closed Markdown one frame may draw, kept in time rather than
// characters. The cost of a character differs by kind (a table or display
// math costs many times a paragraph) and by machine (a software-rendered
// window on a slow core against a desktop with a GPU), so the budget follows
// what drawing has actually cost on this machine.

import { PAGE_CHARS } from "./pages";

/** The time a frame of catching up may spend rendering newly closed blocks. */
export const DRAW_FRAME_MS = 10;
/** Bounds in characters: even a slow frame draws a little, and a burst is spread out. */
export const DRAW_BUDGET_MIN = 600;
export const DRAW_BUDGET_MAX = 24_000;
/**
 * The starting budget, before anything has been measured: what a slow
 * machine draws in the frame time (a software-rendered window draws about
 * 100 characters per millisecond), so the first frames of the first answer
 * are not its slowest; a fast machine's budget grows within a few frames.
 */
export const DRAW_BUDGET_START = 1_500;

/**
 * The next frame's budget in characters after a frame drew `chars` of newly
 * closed blocks in `spentMs`: the characters that fit in `DRAW_FRAME_MS` at
 * that pace, moved halfway from the current budget so one odd frame (a
 * collection, a first highlighter load) does not swing it.
 */
export function nextDrawBudget(budget: number, chars: number, spentMs: number): number {
  // Too small a sample to say anything about the pace.
  if (chars < 200 || !(spentMs > 0)) return budget;
  const fits = (chars / spentMs) * DRAW_FRAME_MS;
  // At most half as much again per frame: blocks drawn before (kept renderings)
  // cost next to nothing, and one frame of them must not promise the next a
  // pace that new blocks cannot keep.
  const next = Math.min(Math.round((budget + fits) / 2), Math.round(budget * 1.5));
  return Math.min(DRAW_BUDGET_MAX, Math.max(DRAW_BUDGET_MIN, next));
}

/** A backlog is drawn within about this many frames, however slow each is. */
export const DRAIN_FRAMES = 24;

/**
 * What one frame may draw: the time budget, or more while the closed blocks
 * not yet drawn (`backlog`, characters) would otherwise fall further behind
 * a stream than a second or so. Frames then cost more, but the answer keeps
 * up with the agent instead of finishing long after it.
 *
 * `followingStream`: the view follows the end of a long text that is still
 * arriving. There a backlog is not worth dearer frames: the text drawn to
 * catch up would only scroll past, and once far behind, drawing goes on from
 * the newest page (`skipsToNewest`), so the time budget holds.
 */
export function frameBudget(timeBudget: number, backlog: number, followingStream = false): number {
  if (followingStream) return timeBudget;
  return Math.max(timeBudget, Math.ceil(backlog / DRAIN_FRAMES));
}

/**
 * A backlog the time budget would take more frames than this to draw is not
 * drawn in order while the view follows a windowed answer: drawing goes on
 * from the newest page, so the answer's end reaches the screen within about
 * this many frames of the agent sending it.
 */
export const SKIP_BACKLOG_FRAMES = 10;
/**
 * The same while text is still arriving. Going on from the newest page draws
 * the page above it whole in one frame (the view shows its end), so mid-stream
 * it is worth that frame only when far behind; once the text stops, the end
 * is what the reader waits for.
 */
export const SKIP_BACKLOG_FRAMES_STREAMING = 40;
/** A text that has not grown for this long has stopped, or paused: its end is due on screen. */
export const STREAM_QUIET_MS = 250;

/**
 * Whether drawing goes on from the newest page rather than in order, with
 * `backlog` characters closed but not drawn at `budget` characters a frame.
 * `quiet`: the text has stopped growing (see `STREAM_QUIET_MS`).
 */
export function skipsToNewest(backlog: number, budget: number, quiet: boolean): boolean {
  return quiet
    ? backlog > Math.max(2 * PAGE_CHARS, SKIP_BACKLOG_FRAMES * budget)
    : backlog > Math.max(4 * PAGE_CHARS, SKIP_BACKLOG_FRAMES_STREAMING * budget);
}

/** The budget shared by every renderer in the page: they draw on the same machine. */
export const drawBudget = { chars: DRAW_BUDGET_START };
