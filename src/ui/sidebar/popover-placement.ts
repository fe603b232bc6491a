// Keeps a popover that opens at a point inside the window.

export const POPOVER_MARGIN = 8;

export interface Placement {
  left: number;
  top: number;
}

/**
 * Moves a box `width` × `height` opened at (`x`, `y`) back inside a window
 * `viewportWidth` × `viewportHeight` when it would pass the right or bottom
 * edge, keeping `POPOVER_MARGIN` free; it never goes past the margin on the left or top.
 */
export function placeInViewport(
  x: number,
  y: number,
  width: number,
  height: number,
  viewportWidth: number,
  viewportHeight: number,
): Placement {
  const fit = (start: number, size: number, room: number) =>
    start + size + POPOVER_MARGIN > room ? Math.max(POPOVER_MARGIN, room - size - POPOVER_MARGIN) : start;
  return { left: fit(x, width, viewportWidth), top: fit(y, height, viewportHeight) };
}
