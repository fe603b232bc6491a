// How wide the two side columns are: their defaults, limits and stored widths.

export type SideColumn = "side" | "ctx";

export const MIN_WIDTH = 160;
/** A drag never makes a column wider than this share of the window. */
export const MAX_WIDTH_PCT = 0.4;
export const DEFAULT_WIDTHS: Readonly<Record<SideColumn, number>> = { side: 244, ctx: 320 };
export const WIDTH_KEYS: Readonly<Record<SideColumn, string>> = {
  side: "veldrane.sideWidth",
  ctx: "veldrane.ctxWidth",
};

/**
 * The stored width when it is a finite number of at least `MIN_WIDTH`, else
 * the column's default. A width above today's maximum (stored in a wider
 * window) is kept until the next drag.
 */
export function parseStoredWidth(raw: string | null, column: SideColumn): number {
  if (raw === null || raw.trim() === "") return DEFAULT_WIDTHS[column];
  const value = Number(raw);
  return Number.isFinite(value) && value >= MIN_WIDTH ? value : DEFAULT_WIDTHS[column];
}

export function readStoredWidth(column: SideColumn): number {
  try {
    return parseStoredWidth(localStorage.getItem(WIDTH_KEYS[column]), column);
  } catch {
    return DEFAULT_WIDTHS[column];
  }
}

export function storeWidth(column: SideColumn, width: number): void {
  try {
    localStorage.setItem(WIDTH_KEYS[column], String(width));
  } catch {
    // Storage unavailable: the width lasts for this run only.
  }
}

/**
 * The width while dragging: the sidebar's handle is on its right edge and the
 * context panel's on its left, so moving right widens the one and narrows the
 * other. Clamped to [`MIN_WIDTH`, 40 % of the window].
 */
export function dragWidth(column: SideColumn, startWidth: number, dx: number, windowWidth: number): number {
  const wanted = column === "side" ? startWidth + dx : startWidth - dx;
  const max = Math.floor(windowWidth * MAX_WIDTH_PCT);
  // In a window too narrow for the minimum, the minimum still wins.
  return Math.max(MIN_WIDTH, Math.min(wanted, max));
}
