// Draws only the part of a long list near the view. Drawn items are measured
// and remembered; the rest stand in at their remembered or estimated heights.
// When drawing items changes the height above what the user reads, the view
// moves by as much, so the text under the user's eyes stays where it was.
import { useCallback, useLayoutEffect, useReducer, useRef, type RefObject } from "react";
import { isAtBottom } from "./use-auto-scroll";
import { carryHeights, itemAt, itemOffsets, itemRange, stickyRange, type ItemRange } from "./item-window";

export interface ItemWindowOptions<T extends object> {
  items: readonly T[];
  estimate: (item: T) => number;
  scrollerRef: RefObject<HTMLElement | null>;
  /** Shorter lists are drawn whole, exactly as without windowing. */
  minItems: number;
  /** Drawn beyond each edge of the view, in pixels. */
  overscanPx?: number;
  /**
   * While the view follows the bottom, items not drawn yet are put in only
   * within this of the view (by default, `overscanPx`); those drawn stay
   * while within `overscanPx`.
   */
  enterPx?: number;
  /** The space between two items until the list's own row gap is read (a list without one keeps this). */
  gap?: number;
  /**
   * Whether the view follows the scroller's bottom, when someone else keeps
   * it there: the list then draws its end and holds no place, even while
   * content that grew below has not yet been scrolled to.
   */
  following?: () => boolean;
}

export interface ItemWindow extends ItemRange {
  windowed: boolean;
  /** The box holding the drawn items; its padding stands in for the others. */
  listRef: RefObject<HTMLDivElement | null>;
  /** The ref callback for the box of drawn item `index`. */
  slotRef: (index: number) => (el: HTMLElement | null) => void;
  /** Puts the top of item `index` at the top of the view. */
  scrollToIndex: (index: number) => void;
  /** The drawn box of item `index`, or null while it is not drawn. */
  drawnElement: (index: number) => HTMLElement | null;
  /** The item at the top of the view, as last read. */
  itemInView: () => number;
  /** Reads the view now: after moving it on purpose, the place to hold is the new one. */
  noteView: () => void;
}

const DEFAULT_OVERSCAN_PX = 800;
// Until the scroller has a size (a hidden tab), it counts as this tall.
const UNMEASURED_HEIGHT = 900;
const DEFAULT_GAP = 28;
const NOTHING_DRAWN = { start: 0, end: 0 };

interface Anchor<T> {
  item: T;
  /** Where its top should stand, relative to the scroller's top. */
  offset: number;
}

export function useItemWindow<T extends object>({
  items,
  estimate,
  scrollerRef,
  minItems,
  overscanPx = DEFAULT_OVERSCAN_PX,
  enterPx,
  gap: initialGap = DEFAULT_GAP,
  following,
}: ItemWindowOptions<T>): ItemWindow {
  const windowed = items.length >= minItems;
  const [, redraw] = useReducer((n: number) => n + 1, 0);
  const listRef = useRef<HTMLDivElement | null>(null);
  // Measured heights by item: the reducer keeps an untouched message the same object.
  const heights = useRef(new WeakMap<T, number>());
  // The view in the list's own coordinates, as last read.
  const view = useRef({ top: 0, height: UNMEASURED_HEIGHT });
  const gap = useRef(initialGap);
  const slots = useRef(new Map<HTMLElement, T>());
  const anchor = useRef<Anchor<T> | null>(null);
  const target = useRef<T | null>(null);
  const observer = useRef<ResizeObserver | null>(null);
  // Whether the view follows the bottom, as last read; a thread opens at the bottom.
  const atBottom = useRef(true);
  // Whether the list's first frame is behind it (overscan is drawn from then on).
  const settled = useRef(false);
  const latest = useRef({ items, estimate, overscanPx, enterPx, windowed, drawn: { start: 0, end: 0 } });
  const followingNow = useRef(following);
  followingNow.current = following;
  const followsBottom = useCallback((scroller: HTMLElement) => followingNow.current?.() || isAtBottom(scroller), []);

  const offsetsOf = useCallback((list: readonly T[], guess: (item: T) => number) => {
    const known = heights.current;
    return itemOffsets(
      list.map((item) => known.get(item) ?? guess(item)),
      gap.current,
    );
  }, []);

  /** What to draw of a list at `offsets` for a view at `top`; overscan only once the list's first frame is behind it. */
  const rangeFor = useCallback(
    (
      offsets: readonly number[],
      top: number,
      height: number,
      overscan: number,
      enter: number | undefined,
      drawn: { start: number; end: number },
    ): ItemRange => {
      const keep = settled.current ? overscan : 0;
      // Only while the view follows the bottom: a view the reader moved draws its overscan at once.
      if (enter === undefined || !atBottom.current) return itemRange(offsets, gap.current, top, height, keep);
      return stickyRange(offsets, gap.current, top, height, Math.min(enter, keep), keep, drawn);
    },
    [],
  );

  // A new list (a session opened) is drawn first just where the view will be,
  // without overscan, so its first frame comes soon; the next frame adds the rest.
  const first = useRef<T | undefined>(undefined);
  const fresh = items[0] !== first.current;
  first.current = items[0];
  if (fresh) settled.current = false;

  let range: ItemRange = { start: 0, end: items.length, topPad: 0, bottomPad: 0 };
  if (windowed) {
    // A newer version of an item (an answer growing, a page of one being written)
    // stands at the height measured for the one it replaces until it is measured
    // itself. At its estimate the window would draw other items for a frame, only
    // to leave them again once it is measured: every frame of a stream.
    if (!fresh) carryHeights(latest.current.items, items, heights.current);
    const offsets = offsetsOf(items, estimate);
    const total = offsets[offsets.length - 1];
    // A view that follows the bottom stays there: draw the end, not where the view stood before the items changed.
    const top = atBottom.current ? Math.max(0, total - view.current.height) : view.current.top;
    range = rangeFor(offsets, top, view.current.height, overscanPx, enterPx, fresh ? NOTHING_DRAWN : latest.current.drawn);
  }
  latest.current = { items, estimate, overscanPx, enterPx, windowed, drawn: { start: range.start, end: range.end } };

  /** Where the list begins in the scroller's content. */
  const listTop = useCallback((scroller: HTMLElement, list: HTMLElement) => {
    return list.getBoundingClientRect().top - scroller.getBoundingClientRect().top + scroller.scrollTop;
  }, []);

  /** Reads the view; notes the item at its top (unless the view follows the bottom); draws again when other items are due. */
  const follow = useCallback(() => {
    const scroller = scrollerRef.current;
    const list = listRef.current;
    const now = latest.current;
    if (!scroller || !list || !now.windowed) return;
    const top = listTop(scroller, list);
    view.current = { top: scroller.scrollTop - top, height: scroller.clientHeight || UNMEASURED_HEIGHT };
    const offsets = offsetsOf(now.items, now.estimate);
    // Only a list the scroller's content ends with follows its bottom: an earlier
    // answer in a thread that follows its end lies far above the view.
    const endsContent = top + list.offsetHeight >= scroller.scrollHeight - scroller.clientHeight;
    atBottom.current = followsBottom(scroller) && endsContent;
    if (atBottom.current || now.items.length === 0) anchor.current = null;
    else {
      const at = itemAt(offsets, view.current.top);
      anchor.current = { item: now.items[at], offset: offsets[at] - view.current.top };
    }
    const next = rangeFor(offsets, view.current.top, view.current.height, now.overscanPx, now.enterPx, now.drawn);
    if (next.start !== now.drawn.start || next.end !== now.drawn.end) redraw();
  }, [scrollerRef, listTop, offsetsOf, followsBottom, rangeFor]);

  const elementOf = useCallback((item: T): HTMLElement | null => {
    for (const [el, it] of slots.current) if (it === item) return el;
    return null;
  }, []);

  /** Moves the view so the noted item stands where it stood; the scroll this causes notes the same place again. */
  const holdAnchor = useCallback(() => {
    const scroller = scrollerRef.current;
    const held = anchor.current;
    const el = held ? elementOf(held.item) : null;
    if (!scroller || !held || !el) return;
    // Noted before the view was taken to the bottom (by the user, or by a
    // following that caught up): holding it would pull the view back up.
    if (followingNow.current?.()) return follow();
    const drift = el.getBoundingClientRect().top - scroller.getBoundingClientRect().top - held.offset;
    if (Math.abs(drift) >= 1) scroller.scrollTop += drift;
  }, [scrollerRef, elementOf, follow]);

  // The view's scrolling draws what came into view, once per frame.
  useLayoutEffect(() => {
    const scroller = scrollerRef.current;
    if (!scroller || !windowed) return;
    let frame = 0;
    const onScroll = () => {
      if (!frame)
        frame = requestAnimationFrame(() => {
          frame = 0;
          follow();
        });
    };
    scroller.addEventListener("scroll", onScroll, { passive: true });
    follow();
    return () => {
      scroller.removeEventListener("scroll", onScroll);
      if (frame) cancelAnimationFrame(frame);
    };
  }, [scrollerRef, windowed, follow]);

  // Drawn items are measured when they appear and whenever they change size;
  // a list that may come to be windowed also while it is drawn whole (boxes
  // given `slotRef`), so the window it switches to stands on real heights.
  // On estimates, the first windowed frame could leave out an item in view,
  // only to put it back once measured.
  const mayWindow = Number.isFinite(minItems);
  useLayoutEffect(() => {
    if (!mayWindow || typeof ResizeObserver === "undefined") return;
    const ro = new ResizeObserver((entries) => {
      let changed = false;
      // Only an item above the noted one moves it. When nothing above changed, the view
      // moved itself (a window drawn inside an item, holding its own place): that stands.
      let above = false;
      const held = anchor.current;
      const heldAt = held ? latest.current.items.indexOf(held.item) : -1;
      for (const entry of entries) {
        const item = slots.current.get(entry.target as HTMLElement);
        if (!item) continue;
        const height = entry.borderBoxSize?.[0]?.blockSize ?? (entry.target as HTMLElement).getBoundingClientRect().height;
        if (heights.current.get(item) === height) continue;
        heights.current.set(item, height);
        changed = true;
        if (heldAt >= 0 && latest.current.items.indexOf(item) < heldAt) above = true;
      }
      if (!changed) return;
      if (above) holdAnchor();
      follow();
    });
    observer.current = ro;
    for (const el of slots.current.keys()) ro.observe(el);
    return () => {
      ro.disconnect();
      observer.current = null;
    };
  }, [mayWindow, holdAnchor, follow]);

  // A new list's first frame drawn, the overscan follows in the next.
  const head = items[0];
  useLayoutEffect(() => {
    if (!windowed || settled.current) return;
    const frame = requestAnimationFrame(() => {
      settled.current = true;
      follow();
    });
    return () => cancelAnimationFrame(frame);
  }, [windowed, head, follow]);

  // After every drawing: the gap, then a pending jump or the noted place.
  useLayoutEffect(() => {
    if (!windowed) return;
    const list = listRef.current;
    if (list) {
      const value = parseFloat(getComputedStyle(list).rowGap);
      if (Number.isFinite(value)) gap.current = value;
    }
    const scroller = scrollerRef.current;
    const jump = target.current;
    const el = jump ? elementOf(jump) : null;
    if (scroller && jump && el) {
      target.current = null;
      scroller.scrollTop += el.getBoundingClientRect().top - scroller.getBoundingClientRect().top;
      anchor.current = { item: jump, offset: 0 };
    } else holdAnchor();
  });

  const slotRef = useCallback(
    (index: number) => (el: HTMLElement | null) => {
      if (!el) {
        // A slot leaving: forget the elements no longer in the document.
        for (const known of slots.current.keys()) {
          if (known.isConnected) continue;
          slots.current.delete(known);
          observer.current?.unobserve(known);
        }
        return;
      }
      const item = latest.current.items[index];
      const before = slots.current.get(el);
      if (before === item) return;
      slots.current.set(el, item);
      if (before === undefined) observer.current?.observe(el);
      // The same slot now shows a newer version of its message (an answer growing): same height until measured.
      else if (!heights.current.has(item) && heights.current.has(before)) heights.current.set(item, heights.current.get(before)!);
    },
    [],
  );

  const scrollToIndex = useCallback(
    (index: number) => {
      const scroller = scrollerRef.current;
      const list = listRef.current;
      const now = latest.current;
      const item = now.items[index];
      if (!scroller || !list || !item) return;
      const offsets = offsetsOf(now.items, now.estimate);
      target.current = item;
      anchor.current = null;
      atBottom.current = false;
      // The window moves there now; the drawing that follows aligns the item exactly.
      view.current = { top: offsets[index], height: view.current.height };
      scroller.scrollTop = listTop(scroller, list) + offsets[index];
      redraw();
    },
    [scrollerRef, listTop, offsetsOf],
  );

  const drawnElement = useCallback(
    (index: number) => {
      const item = latest.current.items[index];
      return item ? elementOf(item) : null;
    },
    [elementOf],
  );

  const itemInView = useCallback(() => {
    const now = latest.current;
    if (now.items.length === 0) return 0;
    return itemAt(offsetsOf(now.items, now.estimate), view.current.top);
  }, [offsetsOf]);

  return { windowed, ...range, listRef, slotRef, scrollToIndex, drawnElement, itemInView, noteView: follow };
}
