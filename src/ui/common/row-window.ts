// Draws only the rows of a long list of equal rows that can be seen, so a list
// of thousands (saved sessions, the turns of a long conversation) costs the
// same to draw as a list of twenty.
import { useLayoutEffect, useState } from "react";

export interface RowRange {
  /** First row drawn. */
  start: number;
  /** One past the last row drawn. */
  end: number;
}

/** Rows drawn beyond each edge of the view, so a fast wheel does not show a gap. */
export const OVERSCAN_ROWS = 6;

/** The rows `rowHeight` apart (gap included) that touch the view, plus `overscan` on each side. */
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

export interface RowWindow extends RowRange {
  /** The ref for the scrolling element; it may come and go. */
  ref: (el: HTMLElement | null) => void;
}

/** The range to draw for a scroller of `count` rows `rowHeight` apart, following its scrolling and its size. */
export function useRowWindow(rowHeight: number, count: number): RowWindow {
  const [element, setElement] = useState<HTMLElement | null>(null);
  const [view, setView] = useState({ top: 0, height: UNMEASURED_HEIGHT });

  useLayoutEffect(() => {
    if (!element) return;
    let frame = 0;
    const measure = () => {
      frame = 0;
      const height = element.clientHeight || UNMEASURED_HEIGHT;
      const top = element.scrollTop;
      setView((v) => (v.top === top && v.height === height ? v : { top, height }));
    };
    measure();
    const onScroll = () => {
      if (!frame) frame = requestAnimationFrame(measure);
    };
    element.addEventListener("scroll", onScroll, { passive: true });
    const observer = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(() => measure());
    observer?.observe(element);
    return () => {
      element.removeEventListener("scroll", onScroll);
      observer?.disconnect();
      if (frame) cancelAnimationFrame(frame);
    };
  }, [element]);

  return { ...visibleRows(view.top, view.height, rowHeight, count), ref: setElement };
}
