// A running clock for busy indicators: "3.2s", then "12s".
import { useEffect, useState } from "react";
import { offBeat } from "../../appearance/beat";
import { useDocumentVisible } from "./use-document-visible";

/**
 * How long until the shown text next changes: tenths of a second below 10 s,
 * whole seconds after, so a long turn wakes the page once a second.
 */
export function nextTickIn(elapsedMs: number): number {
  const step = elapsedMs < 10_000 ? 100 : 1000;
  return step - (elapsedMs % step);
}

/**
 * Milliseconds since `startedAt` (epoch milliseconds) or, without it, since
 * `active` became true; 0 while inactive.
 */
export function useElapsed(active: boolean, startedAt?: number): number {
  const [elapsed, setElapsed] = useState(0);
  // A hidden window needs no clock; the next tick after it shows again catches up.
  const visible = useDocumentVisible();

  useEffect(() => {
    if (!active) {
      setElapsed(0);
      return;
    }
    // A given start time comes from the wall clock; our own start is taken on
    // the monotonic clock, which a clock change cannot send backwards.
    const origin = startedAt ?? performance.now();
    const now = startedAt === undefined ? () => performance.now() : () => Date.now();
    let timer: ReturnType<typeof setTimeout> | undefined;
    const tick = () => {
      const elapsedNow = Math.max(0, now() - origin);
      setElapsed(elapsedNow);
      if (!visible) return;
      // Between the indicators' beats (at most a tenth of a second late), so
      // that the clock's layout never shares a frame with a sliding shimmer.
      timer = setTimeout(tick, offBeat(nextTickIn(elapsedNow)));
    };
    tick();
    return () => clearTimeout(timer);
  }, [active, startedAt, visible]);

  return active ? elapsed : 0;
}

/** Tenths of a second below 10 s ("3.2s"), whole seconds from there on ("12s"). */
export function fmtElapsed(ms: number): string {
  const seconds = ms / 1000;
  // Rounded down in both ranges, so 9.96 s reads 9.9s rather than a stray 10.0s.
  if (seconds < 10) return `${(Math.floor(seconds * 10) / 10).toFixed(1)}s`;
  return `${Math.floor(seconds)}s`;
}
