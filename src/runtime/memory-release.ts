// Gives the engine's garbage back at the quiet moments when much has died.
//
// A streamed answer leaves a trail of dead renders (every frame re-renders its
// open block), and a cleared or replaced thread leaves its whole tree. The
// engine sizes its heap for throughput and can hold that garbage for minutes,
// hundreds of megabytes of it after a long answer. So when a turn ends, a
// thread lets go of its messages, a session is loaded or a tab closes, the
// page asks the host for one full collection, once things have been quiet for
// a moment.

import * as webview from "../host/webview";
import { forgetRenderings } from "../markdown/render-cache";
import type { State } from "../state";

/** How long after the last request the collection waits: the end of a turn still draws. */
export const RELEASE_QUIET_MS = 2000;
/** A full collection costs a pause in the page; never more than one in this long. */
export const RELEASE_MIN_INTERVAL_MS = 15000;

/** Whether the change from `previous` to `next` left much garbage behind. */
export function releaseDue(previous: State, next: State): boolean {
  if (previous.busy && !next.busy) return true;
  const before = previous.messages;
  const after = next.messages;
  if (before === after) return false;
  // Fewer messages: New chat, a compaction.
  if (after.length < before.length) return true;
  // Another conversation in this one's place, arrived whole: a loaded session
  // (reading and drawing it leaves its own trail). A first message sent is not one.
  return after[0] !== before[0] && (before.length > 0 || after.length > 1);
}

export interface MemoryReleaseDeps {
  collect: () => Promise<unknown>;
  now: () => number;
}

export class MemoryRelease {
  private timer: ReturnType<typeof setTimeout> | undefined;
  private lastAt = -Infinity;

  constructor(private readonly deps: MemoryReleaseDeps) {}

  /** Asks for a collection: after a quiet spell, and no sooner than the interval allows. */
  request(): void {
    clearTimeout(this.timer);
    const now = this.deps.now();
    const delay = Math.max(RELEASE_QUIET_MS, this.lastAt + RELEASE_MIN_INTERVAL_MS - now);
    this.timer = setTimeout(this.run, delay);
  }

  private readonly run = (): void => {
    this.timer = undefined;
    this.lastAt = this.deps.now();
    // Outside the app's window (a test page) there is no host to ask; nothing is lost.
    this.deps.collect().catch(() => undefined);
  };
}

/** The one the whole page shares: collections of every tab count against one interval. */
export const pageMemoryRelease = new MemoryRelease({
  collect: () => {
    // Kept renderings would hold the trees of what was drawn through the collection.
    forgetRenderings();
    return webview.collectGarbage();
  },
  now: () => Date.now(),
});
