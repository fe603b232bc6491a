// The panel layout the root hands every tab: collapse flags, responsive
// stages, column widths with their drag handles, and the thread width limit.
import { useCallback, useMemo } from "react";
import type { TabLayout } from "../../runtime";
import type { SideColumn } from "./column-widths";
import { useWindowLayout } from "./layout";
import { useResizable } from "./use-resizable";

export function useRootLayout(): TabLayout {
  const side = useResizable("side");
  const ctx = useResizable("ctx");
  const window = useWindowLayout(side.width, ctx.width);
  const { startDrag: startSide } = side;
  const { startDrag: startCtx } = ctx;
  const startResize = useCallback(
    (column: SideColumn, clientX: number) => (column === "side" ? startSide(clientX) : startCtx(clientX)),
    [startSide, startCtx],
  );
  const dragging = side.dragging || ctx.dragging;
  return useMemo(() => ({ ...window, dragging, startResize }), [window, dragging, startResize]);
}
