// The thread's scroller, for what is drawn a part at a time inside an item
// (a long answer's Markdown): it windows against the same view as the thread.
import { createContext, type RefObject } from "react";

export const ThreadScroller = createContext<RefObject<HTMLElement | null> | null>(null);

/**
 * Whether the thread follows its growing end. Content growing below the view
 * leaves it short of the bottom until the following catches up, a frame
 * later: a window inside an item asks this rather than judging by where the
 * view stands.
 */
export const ThreadFollowing = createContext<(() => boolean) | null>(null);
