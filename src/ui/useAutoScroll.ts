// Keeps the newest content in sight while the agent streams, unless the user
// has scrolled away to read. Only the user's own gestures decide that: scroll
// events alone cannot tell a user apart from our own smooth scrolls, which keep
// firing for several hundred milliseconds.
import { useCallback, useEffect, useLayoutEffect, useRef, useState, type RefObject } from "react";

/** Within this many pixels of the bottom the view counts as at the bottom. */
export const PIN_THRESHOLD = 80;
/** The saved offset is asked for this long after the view is created, once items have been drawn. */
export const OPENING_DELAY_MS = 60;

export function isAtBottom(el: HTMLElement): boolean {
  return el.scrollTop + el.clientHeight >= el.scrollHeight - PIN_THRESHOLD;
}

export interface AutoScrollOptions {
  /** The scrolling element. */
  scrollerRef: RefObject<HTMLElement | null>;
  /** The element holding the items; its growth is followed. */
  contentRef: RefObject<HTMLElement | null>;
  busy: boolean;
  /** The saved top offset of the session current at the time of the call, if any. */
  getSavedOffset: () => number | null | undefined;
  /**
   * Whether the tab is shown. A hidden tab's scroller has no size and may lose
   * its offset; on showing again the view returns to where the user was.
   */
  active?: boolean;
}

export interface AutoScroll {
  showJump: boolean;
  scrollToBottom: (smooth?: boolean) => void;
}

export function useAutoScroll({ scrollerRef, contentRef, busy, getSavedOffset, active = true }: AutoScrollOptions): AutoScroll {
  const pinned = useRef(true);
  const lastTop = useRef(0);
  const [showJump, setShowJump] = useState(false);
  const savedOffset = useRef(getSavedOffset);
  savedOffset.current = getSavedOffset;

  const refreshJump = useCallback(() => {
    const el = scrollerRef.current;
    if (!el) return;
    setShowJump(!pinned.current && el.scrollHeight > el.clientHeight + PIN_THRESHOLD);
  }, [scrollerRef]);

  const scrollToBottom = useCallback(
    (smooth = true) => {
      pinned.current = true;
      setShowJump(false);
      const el = scrollerRef.current;
      if (!el) return;
      el.scrollTo({ top: el.scrollHeight, behavior: smooth ? "smooth" : "auto" });
    },
    [scrollerRef],
  );

  // User gestures, measured one frame later so that the gesture's own scroll
  // has landed; and scrollbar drags, measured on every scroll until release.
  useEffect(() => {
    const el = scrollerRef.current;
    if (!el) return;
    let gestureFrame = 0;
    let dragging = false;
    let topAtGesture = 0;

    const measure = () => {
      gestureFrame = 0;
      const atBottom = isAtBottom(el);
      // A click on a card's button is a gesture too, and the content it makes
      // grow can land before this frame: a view the user did not move up stays pinned.
      const grewUnderStillView = pinned.current && !atBottom && el.scrollTop >= topAtGesture;
      if (!grewUnderStillView) pinned.current = atBottom;
      refreshJump();
    };
    const gesture = () => {
      if (gestureFrame) cancelAnimationFrame(gestureFrame);
      else topAtGesture = el.scrollTop;
      gestureFrame = requestAnimationFrame(measure);
    };
    const onDragScroll = () => {
      pinned.current = isAtBottom(el);
      refreshJump();
    };
    // The release may happen anywhere in the window, not only over the scroller.
    const endDrag = () => {
      if (!dragging) return;
      dragging = false;
      el.removeEventListener("scroll", onDragScroll);
      window.removeEventListener("pointerup", endDrag);
      window.removeEventListener("pointercancel", endDrag);
      gesture();
    };
    const onPointerDown = () => {
      gesture();
      if (dragging) return;
      dragging = true;
      el.addEventListener("scroll", onDragScroll, { passive: true });
      window.addEventListener("pointerup", endDrag);
      window.addEventListener("pointercancel", endDrag);
    };
    const onScroll = () => {
      // A hidden scroller reports no size and no offset worth keeping.
      if (el.clientHeight > 0) lastTop.current = el.scrollTop;
    };

    el.addEventListener("wheel", gesture, { passive: true });
    el.addEventListener("touchmove", gesture, { passive: true });
    el.addEventListener("keydown", gesture);
    el.addEventListener("pointerdown", onPointerDown);
    el.addEventListener("scroll", onScroll, { passive: true });
    return () => {
      el.removeEventListener("wheel", gesture);
      el.removeEventListener("touchmove", gesture);
      el.removeEventListener("keydown", gesture);
      el.removeEventListener("pointerdown", onPointerDown);
      el.removeEventListener("scroll", onScroll);
      el.removeEventListener("scroll", onDragScroll);
      window.removeEventListener("pointerup", endDrag);
      window.removeEventListener("pointercancel", endDrag);
      if (gestureFrame) cancelAnimationFrame(gestureFrame);
    };
  }, [scrollerRef, refreshJump]);

  // Content growth: follow the bottom at once (a smooth scroll would lag
  // behind streamed text), or offer the jump button.
  useEffect(() => {
    const el = scrollerRef.current;
    const content = contentRef.current;
    if (!el || !content || typeof ResizeObserver === "undefined") return;
    let frame = 0;
    const onFrame = () => {
      frame = 0;
      if (pinned.current) el.scrollTop = el.scrollHeight;
      else refreshJump();
    };
    const observer = new ResizeObserver(() => {
      if (frame) cancelAnimationFrame(frame);
      frame = requestAnimationFrame(onFrame);
    });
    observer.observe(content);
    return () => {
      observer.disconnect();
      if (frame) cancelAnimationFrame(frame);
    };
  }, [scrollerRef, contentRef, refreshJump]);

  // A turn starting or ending brings the newest content into view.
  const lastBusy = useRef(busy);
  useEffect(() => {
    if (lastBusy.current === busy) return;
    lastBusy.current = busy;
    scrollToBottom(true);
  }, [busy, scrollToBottom]);

  // Opening position: where the user was reading, or the bottom.
  useEffect(() => {
    const timer = setTimeout(() => {
      const el = scrollerRef.current;
      if (!el) return;
      const saved = savedOffset.current();
      if (typeof saved === "number" && Number.isFinite(saved) && saved > PIN_THRESHOLD) {
        pinned.current = false;
        el.scrollTop = saved;
        lastTop.current = saved;
        refreshJump();
      } else {
        pinned.current = true;
        setShowJump(false);
        el.scrollTop = el.scrollHeight;
      }
    }, OPENING_DELAY_MS);
    return () => clearTimeout(timer);
  }, [scrollerRef, refreshJump]);

  // Shown again after being hidden: back to the bottom, or to the reading place.
  useLayoutEffect(() => {
    if (!active) return;
    const el = scrollerRef.current;
    if (!el) return;
    if (pinned.current) el.scrollTop = el.scrollHeight;
    else if (el.scrollTop !== lastTop.current) el.scrollTop = lastTop.current;
    refreshJump();
  }, [active, scrollerRef, refreshJump]);

  return { showJump, scrollToBottom };
}
