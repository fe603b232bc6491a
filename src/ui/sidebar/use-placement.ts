// Where a popover opened at a point ends up, once its size is known.
import { useLayoutEffect, useState, type RefObject } from "react";
import { placeInViewport, type Placement } from "./popover-placement";

/** Measured before the first paint, so the popover never shows outside the window. */
export function usePlacement(ref: RefObject<HTMLElement | null>, x: number, y: number): Placement {
  const [placement, setPlacement] = useState<Placement>({ left: x, top: y });
  useLayoutEffect(() => {
    const el = ref.current;
    if (!el) return;
    const next = placeInViewport(x, y, el.offsetWidth, el.offsetHeight, window.innerWidth, window.innerHeight);
    setPlacement((p) => (p.left === next.left && p.top === next.top ? p : next));
  }, [ref, x, y]);
  return placement;
}
