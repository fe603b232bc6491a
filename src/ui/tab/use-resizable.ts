// Dragging a side column's edge: the width follows the pointer at once, and
// the last one is remembered when the pointer is released.
import { useCallback, useEffect, useRef, useState } from "react";
import { dragWidth, readStoredWidth, storeWidth, type SideColumn } from "./column-widths";

export interface Resizable {
  width: number;
  dragging: boolean;
  /** Starts a drag from the pointer's window x. */
  startDrag: (clientX: number) => void;
}

/** Turns the document's own cursor and selection off for the length of a drag, and back on. */
function markDocumentDragging(on: boolean): void {
  const style = document.documentElement.style;
  style.cursor = on ? "col-resize" : "";
  style.userSelect = on ? "none" : "";
  style.webkitUserSelect = on ? "none" : "";
}

/** One side column's width, shared by every tab of the window. */
export function useResizable(column: SideColumn): Resizable {
  const [width, setWidth] = useState(() => readStoredWidth(column));
  const [dragging, setDragging] = useState(false);
  const stop = useRef<(() => void) | null>(null);
  const current = useRef(width);
  current.current = width;

  const startDrag = useCallback(
    (clientX: number) => {
      stop.current?.();
      const startX = clientX;
      const startWidth = current.current;
      let last = startWidth;
      const onMove = (e: PointerEvent | MouseEvent) => {
        last = dragWidth(column, startWidth, e.clientX - startX, window.innerWidth);
        setWidth(last);
      };
      const end = () => {
        window.removeEventListener("pointermove", onMove);
        window.removeEventListener("pointerup", end);
        window.removeEventListener("blur", end);
        stop.current = null;
        markDocumentDragging(false);
        setDragging(false);
        storeWidth(column, last);
      };
      window.addEventListener("pointermove", onMove);
      window.addEventListener("pointerup", end);
      // A release outside the window never arrives; losing the window ends the drag there.
      window.addEventListener("blur", end);
      stop.current = end;
      markDocumentDragging(true);
      setDragging(true);
    },
    [column],
  );

  useEffect(() => () => stop.current?.(), []);
  return { width, dragging, startDrag };
}
