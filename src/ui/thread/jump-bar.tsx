// A slim index of the user's messages at the thread's right edge: one dash
// per turn, a preview of the message under the pointer, a click to go there.
import { memo, useCallback, useLayoutEffect, useMemo, useRef, useState, type PointerEvent } from "react";
import type { ChatMessage } from "../../state";
import { useRowWindow } from "../common/row-window";
import "./jump-bar.css";

// A slot is 14 px tall with 6 px to the next (jump-bar.css); a long
// conversation's thousand turns are drawn only where the list shows them.
const SLOT_HEIGHT = 14;
const SLOT_PITCH = 20;
const LIST_PADDING = 4;

export interface JumpEntry {
  turn: number;
  text: string;
}

const PREVIEW_CHARS = 80;

export function jumpEntries(messages: readonly ChatMessage[]): JumpEntry[] {
  const out: JumpEntry[] = [];
  for (const m of messages) if (m.kind === "user") out.push({ turn: m.turn, text: m.text.slice(0, PREVIEW_CHARS) });
  return out;
}

export interface DashLook {
  width: number;
  color: string;
  /** The width change waits this long, so a hover ripples outwards from the pointer. */
  delayMs: number;
}

const ACCENT = "var(--accent)";
const NEAR_COLORS = [ACCENT, "color-mix(in srgb, var(--accent) 60%, transparent)", "color-mix(in srgb, var(--accent) 35%, transparent)"];
const NEAR_WIDTHS = [32, 20, 14];

export function dashLook(index: number, active: number | null, hovered: number | null): DashLook {
  const isActive = index === active;
  const resting: DashLook = { width: isActive ? 18 : 12, color: isActive ? ACCENT : "var(--border-strong)", delayMs: 0 };
  if (hovered === null) return resting;
  const d = Math.abs(index - hovered);
  const delayMs = d * 20;
  if (d <= 2) return { width: NEAR_WIDTHS[d], color: NEAR_COLORS[d], delayMs };
  return { ...resting, delayMs };
}

/** The index of the slot whose vertical centre is nearest `y`, or null without slots. */
export function nearestSlot(centres: readonly number[], y: number): number | null {
  let best: number | null = null;
  let bestDistance = Infinity;
  centres.forEach((c, i) => {
    const distance = Math.abs(c - y);
    if (distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  });
  return best;
}

export interface JumpBarProps {
  messages: readonly ChatMessage[];
  /** Scrolls the thread so the user item of this turn is at the top. */
  onJump: (turn: number) => void;
}

export const JumpBar = memo(function JumpBar({ messages, onJump }: JumpBarProps) {
  const entries = useMemo(() => jumpEntries(messages), [messages]);
  const [active, setActive] = useState<number | null>(null);
  const [hovered, setHovered] = useState<number | null>(null);
  const [previewTop, setPreviewTop] = useState(0);
  const barRef = useRef<HTMLDivElement>(null);
  const listRef = useRef<HTMLDivElement>(null);

  // New or growing items: the newest turn is the one being read.
  useLayoutEffect(() => {
    setActive(entries.length > 0 ? entries.length - 1 : null);
  }, [messages, entries.length]);

  // Keep the active dash inside the list's box, scrolling only the list itself.
  useLayoutEffect(() => {
    const list = listRef.current;
    if (!list || active === null) return;
    const top = LIST_PADDING + active * SLOT_PITCH;
    const bottom = top + SLOT_HEIGHT;
    if (top < list.scrollTop) list.scrollTop = top;
    else if (bottom > list.scrollTop + list.clientHeight) list.scrollTop = bottom - list.clientHeight;
  }, [active]);

  const { start, end, ref: windowRef } = useRowWindow(SLOT_PITCH, entries.length);
  const setList = useCallback(
    (el: HTMLDivElement | null) => {
      listRef.current = el;
      windowRef(el);
    },
    [windowRef],
  );

  if (entries.length < 2) return null;

  const onPointerMove = (e: PointerEvent) => {
    const list = listRef.current;
    const bar = barRef.current;
    if (!list || !bar) return;
    const centres = Array.from(list.children, (slot) => {
      const r = slot.getBoundingClientRect();
      return r.top + r.height / 2;
    });
    const nearest = nearestSlot(centres, e.clientY);
    // Only the slots in view are drawn: the nearest drawn one is the start of the window plus its place.
    const index = nearest === null ? null : start + nearest;
    setHovered(index);
    if (nearest !== null) setPreviewTop(centres[nearest] - bar.getBoundingClientRect().top);
  };

  return (
    <div ref={barRef} className="jump-bar" data-testid="jump-bar" onPointerMove={onPointerMove} onPointerLeave={() => setHovered(null)}>
      <div
        ref={setList}
        className="jump-bar-list"
        style={{ paddingTop: LIST_PADDING + start * SLOT_PITCH, paddingBottom: LIST_PADDING + (entries.length - end) * SLOT_PITCH }}
      >
        {entries.slice(start, end).map((entry, n) => {
          const i = start + n;
          const look = dashLook(i, active, hovered);
          return (
            <button
              key={`${entry.turn}-${i}`}
              type="button"
              className="jump-bar-slot"
              aria-label={entry.text}
              data-active={i === active ? "" : undefined}
              onClick={() => {
                setActive(i);
                onJump(entry.turn);
              }}
            >
              <span
                className="jump-bar-dash"
                style={{ width: look.width, background: look.color, transitionDelay: `${look.delayMs}ms` }}
              />
            </button>
          );
        })}
      </div>
      {hovered !== null && entries[hovered] && (
        <div className="jump-bar-preview" style={{ top: previewTop }} role="tooltip">
          {entries[hovered].text}
        </div>
      )}
    </div>
  );
});
