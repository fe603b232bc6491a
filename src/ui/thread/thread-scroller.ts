// The thread's scroller, for what is drawn a part at a time inside an item
// (a long answer's Markdown): it windows against the same view as the thread.
import { createContext, type RefObject } from "react";

export const ThreadScroller = createContext<RefObject<HTMLElement | null> | null>(null);
