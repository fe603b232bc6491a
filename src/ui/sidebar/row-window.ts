// Draws only the rows of a long list that can be seen, so a list of thousands
// of sessions costs the same to draw and to filter as a list of twenty.
import { useCallback, useLayoutEffect, useRef, useState, type RefObject } from "react";

export interface RowRange {
  /** First row drawn. */
  start: number;
  /** One past the last row drawn. */
  end: number;
}

/** Rows drawn beyond each edge of the view, so a fast wheel does not show a gap. */
export const OVERSCAN_ROWS = 6;

/** The rows of fixed height `rowHeight` that touch the view, plus `overscan` on each side. */
export function visibleRows(
  scrollTop: number,
  viewportHeight: number,
  rowHeight: number,
  count: number,
  overscan = OVERSCAN_ROWS,
): RowRange {
  const first = Math.floor(Math.max(0, scrollTop) / rowHeight);
  const last = Math.ceil((Math.max(0, scrollTop) + viewportHeight) / rowHeight);
  return { start: Math.max(0, Math.min(count, first - overscan)), end: Math.min(count, last + overscan) };
}

// Until the list has been measured (a hidden tab, a test page without layout)
// it counts as this tall, so it still draws a screenful.
const UNMEASURED_HEIGHT = 800;

/** The range to draw for the scroller in `scrollerRef`, following its scrolling and its size. */
export function useRowWindow(scrollerRef: RefObject<HTMLElement | null>, rowHeight: number, count: number): RowRange {
  const [view, setView] = useState({ top: 0, height: UNMEASURED_HEIGHT });
  const frame = useRef(0);

  const measure = useCallback(() => {
    frame.current = 0;
    const el = scrollerRef.current;
    if (!el) return;
    const height = el.clientHeight || UNMEASURED_HEIGHT;
    setView((v) => (v.top === el.scrollTop && v.height === height ? v : { top: el.scrollTop, height }));
  }, [scrollerRef]);

  useLayoutEffect(() => {
    const el = scrollerRef.current;
    if (!el) return;
    measure();
    const onScroll = () => {
      if (!frame.current) frame.current = requestAnimationFrame(measure);
    };
    el.addEventListener("scroll", onScroll, { passive: true });
    const observer = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(measure);
    observer?.observe(el);
    return () => {
      el.removeEventListener("scroll", onScroll);
      observer?.disconnect();
      if (frame.current) cancelAnimationFrame(frame.current);
      frame.current = 0;
    };
  }, [scrollerRef, measure]);

  return visibleRows(view.top, view.height, rowHeight, count);
}
