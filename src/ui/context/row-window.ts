// Long file lists draw only the rows near the visible part of their scroller.
// Rows have fixed heights, so where each one sits is known without measuring
// it; the list keeps its full height so the scrollbar stays true.
import { useLayoutEffect, useMemo, useState, type RefObject } from "react";

/** Lists up to this many rows are drawn whole. */
export const WINDOW_FROM_ROWS = 200;
/** Rows drawn beyond each edge of the visible part, in pixels. */
export const OVERSCAN_PX = 360;
/** Rows drawn before the scroller has been measured: enough for a tall panel. */
const FIRST_WINDOW_ROWS = 40;
/** Marks the element whose scrolling moves the list. */
export const SCROLL_ROOT_ATTR = "data-scroll-root";

export interface RowRange {
  start: number;
  end: number;
}

/** Top of each row and, last, the list's height. */
export function rowOffsets(heights: readonly number[]): number[] {
  const offsets = new Array<number>(heights.length + 1);
  offsets[0] = 0;
  for (let i = 0; i < heights.length; i++) offsets[i + 1] = offsets[i] + heights[i];
  return offsets;
}

/** The rows that overlap [from, to) in list pixels, as indexes [start, end). */
export function visibleRange(offsets: readonly number[], from: number, to: number): RowRange {
  const rows = offsets.length - 1;
  // First row whose bottom lies below `from`.
  let lo = 0;
  let hi = rows;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (offsets[mid + 1] <= from) lo = mid + 1;
    else hi = mid;
  }
  const start = lo;
  let end = start;
  while (end < rows && offsets[end] < to) end++;
  return { start, end };
}

/** The rows to draw; all of them for short lists. */
export function useRowWindow(list: RefObject<HTMLElement | null>, heights: readonly number[]): { range: RowRange; offsets: number[] } {
  const offsets = useMemo(() => rowOffsets(heights), [heights]);
  const rows = heights.length;
  const windowed = rows > WINDOW_FROM_ROWS;
  // Until the scroller is measured, a window of the first rows.
  const [range, setRange] = useState<RowRange>({ start: 0, end: FIRST_WINDOW_ROWS });

  useLayoutEffect(() => {
    const el = list.current;
    const scroller = el?.closest<HTMLElement>(`[${SCROLL_ROOT_ATTR}]`);
    if (!windowed || !el || !scroller) return;
    const update = () => {
      const top = el.getBoundingClientRect().top - scroller.getBoundingClientRect().top;
      const from = -top - OVERSCAN_PX;
      const next = visibleRange(offsets, from, from + scroller.clientHeight + 2 * OVERSCAN_PX);
      setRange((r) => (r.start === next.start && r.end === next.end ? r : next));
    };
    update();
    scroller.addEventListener("scroll", update, { passive: true });
    const resize = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(update);
    resize?.observe(scroller);
    return () => {
      scroller.removeEventListener("scroll", update);
      resize?.disconnect();
    };
  }, [list, offsets, windowed]);

  if (!windowed) return { range: { start: 0, end: rows }, offsets };
  return { range: { start: Math.min(range.start, rows), end: Math.min(range.end, rows) }, offsets };
}
