// A long answer's closed blocks are grouped in pages: the unit a frame
// compares (a few dozen pages instead of thousands of blocks) and the unit a
// window of a long answer draws or leaves out. A page closes once it holds
// `PAGE_CHARS` of text or `PAGE_BLOCKS` blocks, so drawing any page costs
// about the same, and where a page ends depends only on the blocks before it:
// a closed page never changes.

export const PAGE_CHARS = 4_000;
export const PAGE_BLOCKS = 64;

/** Where the page starting at block `start` ends, when the first `count` blocks close it; else null. */
export function pageEnd(blocks: readonly string[], start: number, count: number): number | null {
  let chars = 0;
  let end = start;
  while (end < count && chars < PAGE_CHARS && end - start < PAGE_BLOCKS) chars += blocks[end++].length;
  return chars >= PAGE_CHARS || end - start >= PAGE_BLOCKS ? end : null;
}

/**
 * Adds to `pages` (the closed pages of `blocks` so far, holding its first
 * `from` blocks) every page the first `count` blocks close. Returns how many
 * blocks the closed pages hold now.
 */
export function closePages(pages: (readonly string[])[], blocks: readonly string[], from: number, count: number): number {
  let start = from;
  for (let end = pageEnd(blocks, start, count); end !== null; end = pageEnd(blocks, start, count)) {
    pages.push(blocks.slice(start, end));
    start = end;
  }
  return start;
}

/** The first block of the page that would hold the last of `blocks`, were they all drawn; pages are closed up to `from`. */
export function lastPageStart(blocks: readonly string[], from: number): number {
  let start = from;
  for (let end = pageEnd(blocks, start, blocks.length); end !== null && end < blocks.length; end = pageEnd(blocks, start, blocks.length)) {
    start = end;
  }
  return start;
}
