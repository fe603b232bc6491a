// One slow clock for every looping indicator (busy shimmer, pips, pulsing
// dots, spinners).
//
// WebKitGTK services a running CSS animation on every display frame whatever
// its timing function, and so does a paused one whose time is moved: without
// a GPU each of those frames costs a software paint (a pulsing dot alone took
// a third of a core). Custom properties are no way out either: the engine
// lays out again whatever a changed one could reach (a dot in the thread cost
// a layout of the thread). So an indicator registers its element with a
// motion, and this clock writes the motion's `transform` and `opacity` as the
// element's own style a few times a second, every indicator on the same beat,
// so they share one small repaint per beat. Registered elements carry
// `data-beat`. An indicator scrolled out of view is not moved (moving a dot
// above the visible part of the thread still cost the thread a pass), and
// nothing ticks while no indicator is in view, while the window is hidden, or
// when less motion is asked for (indicators then keep their resting look from
// their style sheets).
import { useCallback, useEffect, useRef } from "react";
import { isDocumentVisible } from "./motion";

export const BEAT_MS = 200;

export interface BeatValues {
  beat: number;
  pulse: number;
  blink: number;
}

/** Where an indicator of `periodMs` stands at `now`: on a beat boundary, so every indicator moves together. */
export function beatValues(now: number, periodMs: number): BeatValues {
  const onBeat = Math.floor(now / BEAT_MS) * BEAT_MS;
  const beat = (onBeat % periodMs) / periodMs;
  return {
    beat,
    pulse: (1 - Math.cos(2 * Math.PI * beat)) / 2,
    blink: beat >= 0.5 ? 1 : 0,
  };
}

/** What an indicator does over one cycle: its style at each place in it. */
export interface BeatMotion {
  periodMs: number;
  paint(values: BeatValues): { transform?: string; opacity?: string };
}

/**
 * An indicator's opacity as written on a beat: never quite 1. At 1 the engine
 * drops the element's own layer and makes it again on the next beat, and
 * each of those costs a layout and a wide repaint (a breathing dot cost
 * fifteen times what it does on a layer that stays).
 */
export function beatOpacity(value: number): string {
  return Math.min(value, 0.999).toFixed(3);
}

/** A full turn per cycle. */
export const spin = (periodMs: number): BeatMotion => ({
  periodMs,
  paint: ({ beat }) => ({ transform: `rotate(${beat.toFixed(3)}turn)` }),
});

/** A band crossing its box from left to right once per cycle. */
export const sweep = (periodMs: number): BeatMotion => ({
  periodMs,
  paint: ({ beat }) => ({ transform: `translateX(${(-100 + 200 * beat).toFixed(1)}%)` }),
});

/** Opacity falling from 1 to `low` and back, eased, with the size scaled to `lowScale` at the low point. */
export const breathe = (periodMs: number, low: number, lowScale = 1): BeatMotion => ({
  periodMs,
  paint: ({ pulse }) => ({
    opacity: beatOpacity(1 - (1 - low) * pulse),
    ...(lowScale === 1 ? {} : { transform: `scale(${(1 - (1 - lowScale) * pulse).toFixed(3)})` }),
  }),
});

/** Opacity rising from 0 to 1 and back: a glow that comes and goes. */
export const glow = (periodMs: number): BeatMotion => ({
  periodMs,
  paint: ({ pulse }) => ({ opacity: beatOpacity(pulse) }),
});

/** Full opacity for the first half of the cycle, `low` for the second. */
export const blink = (periodMs: number, low: number): BeatMotion => ({
  periodMs,
  paint: ({ blink: second }) => ({ opacity: beatOpacity(second ? low : 1) }),
});

type Indicator = HTMLElement | SVGElement;
const indicators = new Map<Indicator, BeatMotion>();
/** Indicators at least partly inside the window; all of them where the engine cannot tell. */
const inView = new Set<Indicator>();
let viewWatch: IntersectionObserver | null = null;

function watchView(): IntersectionObserver | null {
  if (viewWatch === null && typeof IntersectionObserver === "function") {
    viewWatch = new IntersectionObserver((entries) => {
      for (const entry of entries) {
        const el = entry.target as Indicator;
        if (!indicators.has(el)) continue;
        if (entry.isIntersecting) inView.add(el);
        else inView.delete(el);
      }
      update();
    });
  }
  return viewWatch;
}
let timer: ReturnType<typeof setInterval> | null = null;
let reducedMotion: MediaQueryList | null = null;

/** When the beat last moved its indicators (while it runs). */
let lastBeatAt = 0;

function tick(): void {
  const now = performance.now();
  lastBeatAt = now;
  for (const el of inView) {
    const motion = indicators.get(el);
    if (motion === undefined) continue;
    const { transform, opacity } = motion.paint(beatValues(now, motion.periodMs));
    // Unchanged values are not written again: a write alone costs a style pass.
    if (transform !== undefined && el.style.transform !== transform) el.style.transform = transform;
    if (opacity !== undefined && el.style.opacity !== opacity) el.style.opacity = opacity;
  }
}

function register(el: Indicator, motion: BeatMotion): void {
  indicators.set(el, motion);
  el.setAttribute("data-beat", "");
  const watch = watchView();
  if (watch) watch.observe(el);
  else inView.add(el);
}

/** Back to the look its style sheets give it (a finished step's dot must not keep a dimmed beat). */
function unregister(el: Indicator): void {
  if (!indicators.delete(el)) return;
  inView.delete(el);
  viewWatch?.unobserve(el);
  el.style.removeProperty("transform");
  el.style.removeProperty("opacity");
  el.removeAttribute("data-beat");
}

function mayMove(): boolean {
  return inView.size > 0 && isDocumentVisible() && !reducedMotion?.matches;
}

function update(): void {
  if (mayMove()) {
    if (timer !== null) return;
    tick();
    timer = setInterval(tick, BEAT_MS);
  } else if (timer !== null) {
    clearInterval(timer);
    timer = null;
  }
}

/**
 * The delay from `now` to the first slot between beats at or after
 * `now + delayMs`, the last beat having come at `lastBeat`. Slots lie a
 * quarter of a beat after and before each beat (50 and 150 ms after it), so
 * they come every half beat and never with one.
 */
export function delayToOffBeat(delayMs: number, now: number, lastBeat: number): number {
  const half = BEAT_MS / 2;
  const firstSlot = lastBeat + BEAT_MS / 4;
  const steps = Math.max(0, Math.ceil((now + delayMs - firstSlot) / half));
  return firstSlot + steps * half - now;
}

/**
 * `delayMs`, moved between the beats while the beat runs, for text that
 * changes now and then (a clock). Without compositing, a layout in the same
 * frame as a beat that slides an indicator makes WebKit repaint the whole
 * main column (780 × 622 px at 1280 × 800) where the clock's own box would
 * do: a hundred times the area, each tick.
 */
export function offBeat(delayMs: number): number {
  return timer === null ? delayMs : delayToOffBeat(delayMs, performance.now(), lastBeatAt);
}

/** Starts following the window's visibility and the motion preference; call once before the first render. */
export function watchBeat(): void {
  document.removeEventListener("visibilitychange", update);
  document.addEventListener("visibilitychange", update);
  reducedMotion?.removeEventListener("change", update);
  reducedMotion = typeof matchMedia === "function" ? matchMedia("(prefers-reduced-motion: reduce)") : null;
  reducedMotion?.addEventListener("change", update);
  update();
}

/** Moves the element it is given as a ref by `motion` on the shared beat while `active`. */
export function useBeat<T extends Indicator>(motion: BeatMotion, active = true): (el: T | null) => void {
  const current = useRef<T | null>(null);

  const ref = useCallback(
    (el: T | null) => {
      if (current.current && (current.current !== el || !active)) unregister(current.current);
      current.current = el;
      if (el && active) register(el, motion);
      update();
    },
    [motion, active],
  );

  useEffect(
    () => () => {
      if (current.current) unregister(current.current);
      update();
    },
    [],
  );

  return ref;
}

/** How many indicators the clock moves now (for tests). */
export function beatIndicatorCount(): number {
  return indicators.size;
}
