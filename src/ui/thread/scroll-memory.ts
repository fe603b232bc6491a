// Where the user was reading in each saved session, kept across restarts.
import { useEffect, type RefObject } from "react";
import { isAtBottom } from "./use-auto-scroll";

export const SCROLL_KEY_PREFIX = "veldrane.scroll.";
/** A burst of scroll events is saved once, this long after its last event. */
export const SAVE_DELAY_MS = 250;

/** The saved top offset of `session`; null when there is none or it is not a finite number. */
export function readSavedOffset(session: string | undefined): number | null {
  if (!session) return null;
  try {
    const raw = localStorage.getItem(SCROLL_KEY_PREFIX + session);
    if (raw === null || raw.trim() === "") return null;
    const value = Number(raw);
    return Number.isFinite(value) ? value : null;
  } catch {
    return null;
  }
}

/**
 * Saves the scroller's offset under the current session after each burst of
 * scrolling; a view at the bottom forgets it, so the session reopens following
 * the newest content.
 */
export function useScrollMemory(scrollerRef: RefObject<HTMLElement | null>, session: string | undefined): void {
  useEffect(() => {
    const el = scrollerRef.current;
    if (!el || !session) return;
    const key = SCROLL_KEY_PREFIX + session;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const save = () => {
      timer = undefined;
      // A hidden tab's scroller has no size: nothing it reports is the user's place.
      if (el.clientHeight === 0) return;
      try {
        if (isAtBottom(el)) localStorage.removeItem(key);
        else localStorage.setItem(key, String(Math.round(el.scrollTop)));
      } catch {
        // Storage unavailable: the place is simply not remembered.
      }
    };
    const onScroll = () => {
      clearTimeout(timer);
      timer = setTimeout(save, SAVE_DELAY_MS);
    };
    el.addEventListener("scroll", onScroll, { passive: true });
    return () => {
      el.removeEventListener("scroll", onScroll);
      // The next session's items may already be drawn: a late save would file
      // their offset under this session.
      clearTimeout(timer);
    };
  }, [scrollerRef, session]);
}
