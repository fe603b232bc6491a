// Which items of a long list to draw: the ones near the view, with spacers
// standing in for the rest at their measured (or, before they were ever
// drawn, estimated) heights.

export interface ItemRange {
  start: number;
  end: number;
  /** Space standing in for the items before `start`, with their gaps. */
  topPad: number;
  /** Space standing in for the items from `end` on, with their gaps. */
  bottomPad: number;
}

/**
 * Where each item starts, from the list's top, for items `heights` tall with
 * `gap` between neighbours; one more entry holds the whole list's height.
 */
export function itemOffsets(heights: readonly number[], gap: number): number[] {
  const offsets = new Array<number>(heights.length + 1);
  let at = 0;
  for (let i = 0; i < heights.length; i++) {
    offsets[i] = at;
    at += heights[i] + gap;
  }
  offsets[heights.length] = heights.length > 0 ? at - gap : 0;
  return offsets;
}

/** The item at height `y` of the list (or the gap after it): the first whose bottom lies below `y`. */
export function itemAt(offsets: readonly number[], y: number): number {
  return Math.min(Math.max(0, offsets.length - 2), firstEndingAfter(offsets, offsets.length - 1, y));
}

function firstEndingAfter(offsets: readonly number[], count: number, y: number): number {
  let lo = 0;
  let hi = count;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (offsets[mid + 1] <= y) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

/**
 * The items touching the band [`top` − `overscan`, `top` + `height` + `overscan`]
 * of the list, and the space around them (as padding of the list's box, which
 * adds no gap of its own), so the list is as tall as if every item were drawn.
 */
export function itemRange(offsets: readonly number[], gap: number, top: number, height: number, overscan: number): ItemRange {
  const count = offsets.length - 1;
  if (count <= 0) return { start: 0, end: 0, topPad: 0, bottomPad: 0 };
  const from = Math.max(0, top - overscan);
  const to = Math.max(from, top + height + overscan);
  const total = offsets[count];
  // A list wholly above or below the band (an earlier answer scrolled far
  // away) draws nothing: its padding keeps its height.
  if (top + height + overscan <= 0) return { start: 0, end: 0, topPad: 0, bottomPad: total };
  if (from >= total) return { start: count, end: count, topPad: total, bottomPad: 0 };
  const start = Math.min(count - 1, firstEndingAfter(offsets, count, from));
  let end = start + 1;
  while (end < count && offsets[end] < to) end++;
  return rangeOf(offsets, gap, start, end);
}

/** The items [`start`, `end`) with the space around them. */
function rangeOf(offsets: readonly number[], gap: number, start: number, end: number): ItemRange {
  const count = offsets.length - 1;
  // Below the last drawn item: the gap after it, then the rest.
  const bottomPad = end < count ? offsets[count] - offsets[end] + gap : 0;
  return { start, end, topPad: offsets[start], bottomPad };
}

/**
 * The items to draw when those not drawn yet are put in only within `enter`
 * of the view, while those drawn now (`drawn`) stay until they lie beyond
 * `keep`: a view whose edge hovers at an item's edge (the list's height
 * changing under it every frame) does not put that item in and out again.
 */
export function stickyRange(
  offsets: readonly number[],
  gap: number,
  top: number,
  height: number,
  enter: number,
  keep: number,
  drawn: { start: number; end: number },
): ItemRange {
  const entering = itemRange(offsets, gap, top, height, enter);
  if (keep <= enter || entering.start === entering.end) return entering;
  // What is drawn must meet what enters: a view that jumped keeps nothing of where it was.
  if (drawn.start === drawn.end || drawn.end < entering.start || drawn.start > entering.end) return entering;
  const kept = itemRange(offsets, gap, top, height, keep);
  const start = Math.max(kept.start, Math.min(entering.start, drawn.start));
  const end = Math.min(kept.end, Math.max(entering.end, drawn.end));
  return rangeOf(offsets, gap, start, end);
}

/** Gives each unmeasured item of `after` the measured height of the item it replaced at its place in `before`. */
export function carryHeights<T extends object>(before: readonly T[], after: readonly T[], heights: WeakMap<T, number>): void {
  if (before === after) return;
  const shared = Math.min(before.length, after.length);
  for (let i = 0; i < shared; i++) {
    const now = after[i];
    if (now === before[i] || heights.has(now)) continue;
    const height = heights.get(before[i]);
    if (height !== undefined) heights.set(now, height);
  }
}
