// A slim index of the user's messages at the thread's right edge: one dash
// per turn, a preview of the message under the pointer, a click to go there.
import { memo, useLayoutEffect, useMemo, useRef, useState, type PointerEvent } from "react";
import type { ChatMessage } from "../../state";
import "./jump-bar.css";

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
    const slot = active === null ? null : list?.children.item(active);
    if (!list || !(slot instanceof HTMLElement)) return;
    const top = slot.offsetTop;
    const bottom = top + slot.offsetHeight;
    if (top < list.scrollTop) list.scrollTop = top;
    else if (bottom > list.scrollTop + list.clientHeight) list.scrollTop = bottom - list.clientHeight;
  }, [active]);

  if (entries.length < 2) return null;

  const onPointerMove = (e: PointerEvent) => {
    const list = listRef.current;
    const bar = barRef.current;
    if (!list || !bar) return;
    const centres = Array.from(list.children, (slot) => {
      const r = slot.getBoundingClientRect();
      return r.top + r.height / 2;
    });
    const index = nearestSlot(centres, e.clientY);
    setHovered(index);
    if (index !== null) setPreviewTop(centres[index] - bar.getBoundingClientRect().top);
  };

  return (
    <div ref={barRef} className="jump-bar" data-testid="jump-bar" onPointerMove={onPointerMove} onPointerLeave={() => setHovered(null)}>
      <div ref={listRef} className="jump-bar-list">
        {entries.map((entry, i) => {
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
