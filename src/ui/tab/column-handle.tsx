// The thin edge of an open side column that drags it wider or narrower.
import type { PointerEvent } from "react";
import type { TabLayout } from "../../runtime";
import type { SideColumn } from "./column-widths";

export function ColumnHandle({ column, layout }: { column: SideColumn; layout?: TabLayout }) {
  const start = layout?.startResize;
  if (!start) return null;
  const onPointerDown = (e: PointerEvent<HTMLDivElement>) => {
    if (e.button !== 0) return;
    // No text selection starts under a drag.
    e.preventDefault();
    start(column, e.clientX);
  };
  return (
    <div
      className={`column-handle is-${column}`}
      data-testid={`column-handle-${column}`}
      role="separator"
      aria-orientation="vertical"
      onPointerDown={onPointerDown}
    />
  );
}
