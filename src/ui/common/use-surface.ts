// Puts a drawn surface on the window's surface stack for as long as it is
// mounted, so Escape closes it before it can reach the running turn.
//
//   const ref = useRef<HTMLDivElement>(null);
//   useSurface(ref, onClose);          // mount the component only while open
//   return <div ref={ref} role="dialog">…</div>;
//
// The surface keeps its place on the stack while `onClose` changes identity;
// only mounting puts it on top.
import { useLayoutEffect, useRef, type RefObject } from "react";
import { windowSurfaces, type SurfaceStack } from "./surface-stack";

export function useSurface(
  ref: RefObject<Element | null>,
  onClose: () => void,
  stack: SurfaceStack = windowSurfaces,
): void {
  const close = useRef(onClose);
  close.current = onClose;
  useLayoutEffect(
    () => stack.open({ close: () => close.current(), element: () => ref.current }),
    [ref, stack],
  );
}
