import { act, render } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { BEAT_MS, beatIndicatorCount, beatValues, blink, breathe, delayToOffBeat, glow, spin, sweep, useBeat, watchBeat } from "./beat";

describe("beatValues", () => {
  it.each([
    // now, period, beat, pulse, blink
    [0, 1000, 0, 0, 0],
    [BEAT_MS * 2 + 50, 1000, 0.4, 0.905, 0],
    [500, 1000, 0.4, 0.905, 0], // between beats: still the last beat's place
    [600, 1000, 0.6, 0.905, 1],
    [1000, 1000, 0, 0, 0],
    [800, 1600, 0.5, 1, 1],
    [3400, 1600, 0.125, 0.146, 0],
  ])("at %i ms with a %i ms cycle", (now, period, beat, pulse, blink) => {
    const values = beatValues(now, period);
    expect(values.beat).toBeCloseTo(beat, 3);
    expect(values.pulse).toBeCloseTo(pulse, 3);
    expect(values.blink).toBe(blink);
  });
});

describe("delayToOffBeat: a wait moved between the beats", () => {
  it.each([
    // delay, now, last beat, moved delay
    [1000, 10_000, 10_000, 1050], // due on a beat: the slot after it
    [1000, 10_050, 10_000, 1000], // due on a slot
    [800, 10_170, 10_000, 880], // due at 10,970: the slot at 11,050
    [0, 10_000, 10_000, 50], // due now, on the beat
    [0, 10_120, 10_000, 30], // due now, the slot at 10,150
    [100, 10_050, 10_000, 100], // tenths: from one slot to the next
    [30, 10_500, 10_000, 50], // the timer came late: still on the slots' grid
  ])("%i ms from %i, last beat at %i: %i ms", (delay, now, lastBeat, expected) => {
    const moved = delayToOffBeat(delay, now, lastBeat);
    expect(moved).toBeCloseTo(expected, 6);
    expect(moved).toBeGreaterThanOrEqual(delay);
    expect(moved).toBeLessThan(delay + BEAT_MS / 2);
    // Never with a beat: at least a quarter of one away from every beat.
    const due = (now + moved - lastBeat) % BEAT_MS;
    expect(Math.min(due, BEAT_MS - due)).toBeCloseTo(BEAT_MS / 4, 6);
  });
});

describe("motions", () => {
  it.each([
    ["spin", spin(1000).paint(beatValues(250, 1000)), { transform: "rotate(0.200turn)" }],
    ["sweep at the start", sweep(1600).paint(beatValues(0, 1600)), { transform: "translateX(-100.0%)" }],
    ["sweep half way", sweep(1600).paint(beatValues(800, 1600)), { transform: "translateX(0.0%)" }],
    // Never a full 1 while moving: the element keeps its own layer from beat to beat.
    ["breathe at rest", breathe(1000, 0.25).paint(beatValues(0, 1000)), { opacity: "0.999" }],
    ["breathe at its low", breathe(1400, 0.45, 0.8).paint(beatValues(600, 1200)), { opacity: "0.450", transform: "scale(0.800)" }],
    ["blink, first half", blink(1600, 0.25).paint(beatValues(0, 1600)), { opacity: "0.999" }],
    ["blink, second half", blink(1600, 0.25).paint(beatValues(1000, 1600)), { opacity: "0.250" }],
    ["glow at its peak", glow(2000).paint(beatValues(1000, 2000)), { opacity: "0.999" }],
  ])("%s", (_name, painted, expected) => {
    expect(painted).toEqual(expected);
  });
});

const DOT = breathe(1000, 0.25);

function Dot({ active }: { active: boolean }) {
  const ref = useBeat<HTMLSpanElement>(DOT, active);
  return <span data-testid="dot" ref={ref} />;
}

/** Intersection reports on demand: the test says when an indicator enters or leaves the view. */
class ViewReports {
  static current: ViewReports | null = null;
  constructor(private readonly report: (entries: { target: Element; isIntersecting: boolean }[]) => void) {
    ViewReports.current = this;
  }
  observe(): void {}
  unobserve(): void {}
  disconnect(): void {}
  static show(el: Element, visible: boolean): void {
    act(() => ViewReports.current!.report([{ target: el, isIntersecting: visible }]));
  }
}

describe("useBeat", () => {
  beforeEach(() => {
    vi.stubGlobal("IntersectionObserver", ViewReports);
    vi.useFakeTimers({ toFake: ["setInterval", "clearInterval", "performance"] });
    watchBeat();
  });
  afterEach(() => {
    vi.useRealTimers();
    vi.unstubAllGlobals();
  });

  it("moves a mounted indicator and forgets it when it stops or goes", () => {
    const { getByTestId, rerender, unmount } = render(<Dot active />);
    expect(beatIndicatorCount()).toBe(1);
    const dot = getByTestId("dot");
    expect(dot.hasAttribute("data-beat")).toBe(true);
    // Out of view it stands still, and no clock runs for it.
    act(() => vi.advanceTimersByTime(BEAT_MS * 3));
    expect(dot.style.opacity).toBe("");
    expect(vi.getTimerCount()).toBe(0);
    ViewReports.show(dot, true);
    act(() => vi.advanceTimersByTime(BEAT_MS));
    const first = dot.style.opacity;
    act(() => vi.advanceTimersByTime(BEAT_MS));
    expect(dot.style.opacity).not.toBe(first);
    rerender(<Dot active={false} />);
    expect(beatIndicatorCount()).toBe(0);
    // Back to its style sheet's look, and still from then on.
    expect(dot.style.opacity).toBe("");
    expect(dot.hasAttribute("data-beat")).toBe(false);
    act(() => vi.advanceTimersByTime(BEAT_MS * 2));
    expect(dot.style.opacity).toBe("");
    rerender(<Dot active />);
    expect(beatIndicatorCount()).toBe(1);
    ViewReports.show(dot, true);
    expect(vi.getTimerCount()).toBe(1);
    ViewReports.show(dot, false);
    expect(vi.getTimerCount()).toBe(0);
    unmount();
    expect(beatIndicatorCount()).toBe(0);
    expect(vi.getTimerCount()).toBe(0);
  });
});
