// Keeps the newest content in sight while the agent streams, unless the user
// has scrolled away to read. Only the user's own scrolling gestures decide
// that: scroll events alone cannot tell a user apart from our own smooth
// scrolls, or from the engine pulling the view up when content shrinks (an
// answered approval card leaves the thread). A press on a button is no
// scrolling gesture at all.
import { useCallback, useEffect, useLayoutEffect, useRef, useState, type RefObject } from "react";

/** Within this many pixels of the bottom the view counts as at the bottom. */
export const PIN_THRESHOLD = 80;
/** The saved offset is asked for this long after the view is created, once items have been drawn. */
export const OPENING_DELAY_MS = 60;

export function isAtBottom(el: HTMLElement): boolean {
  return el.scrollTop + el.clientHeight >= el.scrollHeight - PIN_THRESHOLD;
}

/**
 * Which way a gesture means to move the view: wheels and keys say so;
 * scrollbar drags, selection drags and touch are judged by where the view went.
 */
export type GestureIntent = "up" | "down" | "by-position";

const UP_KEYS = new Set(["ArrowUp", "PageUp", "Home"]);
const DOWN_KEYS = new Set(["ArrowDown", "PageDown", "End"]);

/** The intent of a key pressed in the thread, or null when the key does not scroll it. */
export function keyIntent(key: string, shiftKey: boolean, target: EventTarget | null): GestureIntent | null {
  const el = target instanceof HTMLElement ? target : null;
  // Keys typed into a field or a menu move a caret or a selection, not the thread.
  if (el && (el.isContentEditable || el.closest("input, textarea, select, [role='menu'], [role='listbox']"))) return null;
  if (UP_KEYS.has(key)) return "up";
  if (DOWN_KEYS.has(key)) return "down";
  // Space on a button presses the button.
  if (key === " " && !el?.closest("button, a, [role='button']")) return shiftKey ? "up" : "down";
  return null;
}

/**
 * Whether a wheel or key turned on `target` scrolls an element inside the
 * thread (a long tool output, a code block) rather than the thread itself:
 * the nearest element between them that can still move that way takes it.
 */
export function scrolledInside(target: EventTarget | null, scroller: HTMLElement, up: boolean): boolean {
  for (let node = target instanceof Element ? target : null; node && node !== scroller; node = node.parentElement) {
    if (node.scrollHeight <= node.clientHeight) continue;
    const overflow = getComputedStyle(node).overflowY;
    if (overflow !== "auto" && overflow !== "scroll") continue;
    const canMove = up ? node.scrollTop > 0 : node.scrollTop + node.clientHeight < node.scrollHeight;
    if (canMove) return true;
  }
  return false;
}

/**
 * Whether the view follows the bottom after a gesture (or a step of a drag)
 * that began with the view at `topAtStart`. Reaching the bottom pins; a view
 * the gesture moved up unpins; anything else leaves the state as it was — a
 * wheel turned over a code block scrolls the block, and a gesture meant
 * downwards never unpins, even when shrinking content pulled the view up.
 */
export function pinnedAfterGesture(
  pinned: boolean,
  intent: GestureIntent,
  atBottom: boolean,
  top: number,
  topAtStart: number,
): boolean {
  if (atBottom) return true;
  if (intent !== "down" && top < topAtStart) return false;
  return pinned;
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
  /** The view is taken somewhere on the user's behalf (a jump to a turn, a found match): it stops following the bottom. */
  release: () => void;
  /** Whether the view follows the bottom now (no gesture has taken it away). */
  isFollowing: () => boolean;
}

export function useAutoScroll({ scrollerRef, contentRef, busy, getSavedOffset, active = true }: AutoScrollOptions): AutoScroll {
  const pinned = useRef(true);
  const lastTop = useRef(0);
  // The user's gesture waiting to be measured, and where the view stood when it began.
  const pendingGesture = useRef<{ intent: GestureIntent; top: number } | null>(null);
  // A wheel or key turned towards the end whose (smooth) scrolling may still land at the bottom:
  // however late it lands (a busy machine, content growing under it), it pins then.
  const arriving = useRef(false);
  // A drag of the scrollbar or of a selection under way, and where the view stood when it began.
  const dragGesture = useRef<{ intent: GestureIntent; top: number } | null>(null);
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

  const release = useCallback(() => {
    pinned.current = false;
    arriving.current = false;
    refreshJump();
  }, [refreshJump]);

  // User gestures: wheels and keys by their direction; touch, measured one
  // frame later so that its scroll has landed; drags, on every scroll until
  // release and once more after it.
  useEffect(() => {
    const el = scrollerRef.current;
    if (!el) return;
    let gestureFrame = 0;
    let drag: { top: number; onScrollbar: boolean; moved: boolean; x: number; y: number } | null = null;

    const measure = () => {
      gestureFrame = 0;
      const pending = pendingGesture.current;
      pendingGesture.current = null;
      if (!pending) return;
      pinned.current = pinnedAfterGesture(pinned.current, pending.intent, isAtBottom(el), el.scrollTop, pending.top);
      refreshJump();
    };
    const gesture = (intent: GestureIntent, startTop = el.scrollTop) => {
      const pending = pendingGesture.current;
      // Within one frame the latest direction wins, measured from where the first began.
      pendingGesture.current = { intent, top: pending ? pending.top : startTop };
      if (gestureFrame) cancelAnimationFrame(gestureFrame);
      gestureFrame = requestAnimationFrame(measure);
    };
    // Wheels and keys say their direction at once, while the engine's smooth
    // scrolling may only start moving the view a few frames later: up leaves
    // the bottom now; towards the end pins when the view gets there, until
    // another gesture says otherwise.
    const leaveBottom = (target: EventTarget | null) => {
      if (el.scrollTop <= 0 || scrolledInside(target, el, true)) return;
      arriving.current = false;
      pinned.current = false;
      refreshJump();
    };
    const towardBottom = (target: EventTarget | null) => {
      if (scrolledInside(target, el, false)) return;
      arriving.current = true;
      gesture("down");
    };
    const onWheel = (e: WheelEvent) => {
      if (e.deltaY < 0) leaveBottom(e.target);
      else if (e.deltaY > 0) towardBottom(e.target);
    };
    const onKeyDown = (e: KeyboardEvent) => {
      if (e.defaultPrevented) return;
      const intent = keyIntent(e.key, e.shiftKey, e.target);
      if (intent === "up") leaveBottom(e.target);
      else if (intent === "down") towardBottom(e.target);
    };
    const onTouchMove = () => {
      arriving.current = false;
      gesture("by-position");
    };
    const onDragScroll = () => {
      // A press on the content scrolls it only by dragging a selection past an edge.
      if (!drag || !(drag.onScrollbar || drag.moved)) return;
      pinned.current = pinnedAfterGesture(pinned.current, "by-position", isAtBottom(el), el.scrollTop, drag.top);
      refreshJump();
    };
    const onPointerMove = (e: PointerEvent) => {
      if (!drag || drag.moved || Math.hypot(e.clientX - drag.x, e.clientY - drag.y) <= 4) return;
      drag.moved = true;
      dragGesture.current = { intent: "by-position", top: drag.top };
    };
    // The release may happen anywhere in the window, not only over the scroller.
    const endDrag = () => {
      if (!drag) return;
      const counts = drag.onScrollbar || drag.moved;
      const startTop = drag.top;
      drag = null;
      dragGesture.current = null;
      el.removeEventListener("scroll", onDragScroll);
      window.removeEventListener("pointermove", onPointerMove);
      window.removeEventListener("pointerup", endDrag);
      window.removeEventListener("pointercancel", endDrag);
      // The drag's last scroll events may come after the release when frames are slow.
      if (counts) gesture("by-position", startTop);
    };
    const onPointerDown = (e: PointerEvent) => {
      if (drag || e.button !== 0) return;
      // The (styled, never overlaid) scrollbar lies beyond the client area; a press on it lands on the scroller itself.
      const onScrollbar = e.target === el && e.offsetX >= el.clientWidth;
      if (onScrollbar) arriving.current = false;
      drag = { top: el.scrollTop, onScrollbar, moved: false, x: e.clientX, y: e.clientY };
      if (onScrollbar) dragGesture.current = { intent: "by-position", top: drag.top };
      el.addEventListener("scroll", onDragScroll, { passive: true });
      window.addEventListener("pointermove", onPointerMove, { passive: true });
      window.addEventListener("pointerup", endDrag);
      window.addEventListener("pointercancel", endDrag);
    };
    const onScroll = () => {
      // A hidden scroller reports no size and no offset worth keeping.
      if (el.clientHeight > 0) lastTop.current = el.scrollTop;
      if (!pinned.current && arriving.current && isAtBottom(el)) {
        arriving.current = false;
        pinned.current = true;
        refreshJump();
      }
    };

    el.addEventListener("wheel", onWheel, { passive: true });
    el.addEventListener("touchmove", onTouchMove, { passive: true });
    el.addEventListener("keydown", onKeyDown);
    el.addEventListener("pointerdown", onPointerDown);
    el.addEventListener("scroll", onScroll, { passive: true });
    return () => {
      el.removeEventListener("wheel", onWheel);
      el.removeEventListener("touchmove", onTouchMove);
      el.removeEventListener("keydown", onKeyDown);
      el.removeEventListener("pointerdown", onPointerDown);
      el.removeEventListener("scroll", onScroll);
      el.removeEventListener("scroll", onDragScroll);
      window.removeEventListener("pointermove", onPointerMove);
      window.removeEventListener("pointerup", endDrag);
      window.removeEventListener("pointercancel", endDrag);
      if (gestureFrame) cancelAnimationFrame(gestureFrame);
      pendingGesture.current = null;
      dragGesture.current = null;
    };
  }, [scrollerRef, refreshJump]);

  // Content growth, or the view shrinking under a notice or a taller
  // composer: follow the bottom at once (a smooth scroll would lag behind
  // streamed text), or offer the jump button. The observer reports after
  // layout and before the paint, so the frame that grows the content is the
  // frame that shows its end: on a slow machine a frame's growth (pages of a
  // fast stream) never shows below the view first.
  useEffect(() => {
    const el = scrollerRef.current;
    const content = contentRef.current;
    if (!el || !content || typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(() => {
      // A wheel turned up or a scrollbar pulled up in this same frame must not be undone by following the growth.
      const pending = pendingGesture.current ?? dragGesture.current;
      if (pending && !pinnedAfterGesture(pinned.current, pending.intent, isAtBottom(el), el.scrollTop, pending.top)) {
        pinned.current = false;
      }
      if (pinned.current) el.scrollTop = el.scrollHeight;
      else refreshJump();
    });
    observer.observe(content);
    observer.observe(el);
    return () => observer.disconnect();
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

  const isFollowing = useCallback(() => pinned.current, []);

  return { showJump, scrollToBottom, release, isFollowing };
}
