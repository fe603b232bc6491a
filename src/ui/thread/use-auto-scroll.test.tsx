import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, fireEvent, render, screen } from "@testing-library/react";
import { useRef } from "react";
import { readSavedOffset, SCROLL_KEY_PREFIX, useScrollMemory } from "./scroll-memory";
import { keyIntent, pinnedAfterGesture, useAutoScroll, type GestureIntent } from "./use-auto-scroll";

// --- a scroller whose geometry the test sets ---------------------------------

interface Geometry {
  scrollHeight: number;
  clientHeight: number;
  top: number;
}

let frames: Map<number, FrameRequestCallback>;
let nextFrameId: number;
let resizeCallbacks: (() => void)[];
/** What each size observer watches, by its callback. */
let observed: Map<() => void, Set<Element>>;

function runFrames() {
  const pending = [...frames.values()];
  frames.clear();
  act(() => pending.forEach((cb) => cb(0)));
}

/** The content element grows: the size observer reports, its frame runs. */
function grow(g: Geometry, by: number) {
  g.scrollHeight += by;
  act(() => resizeCallbacks.forEach((cb) => cb()));
  runFrames();
}

function fakeGeometry(el: HTMLElement, scrollHeight: number, clientHeight: number): Geometry {
  const g: Geometry = { scrollHeight, clientHeight, top: 0 };
  const clamp = (v: number) => Math.max(0, Math.min(v, g.scrollHeight - g.clientHeight));
  Object.defineProperty(el, "scrollHeight", { configurable: true, get: () => g.scrollHeight });
  Object.defineProperty(el, "clientHeight", { configurable: true, get: () => g.clientHeight });
  Object.defineProperty(el, "scrollTop", { configurable: true, get: () => g.top, set: (v: number) => (g.top = clamp(v)) });
  el.scrollTo = vi.fn((options?: ScrollToOptions | number) => {
    if (typeof options === "object") g.top = clamp(options.top ?? g.top);
  }) as unknown as typeof el.scrollTo;
  return g;
}

function Harness({ busy = false, session = "s1", active = true }: { busy?: boolean; session?: string; active?: boolean }) {
  const scrollerRef = useRef<HTMLDivElement>(null);
  const contentRef = useRef<HTMLDivElement>(null);
  const { showJump, scrollToBottom } = useAutoScroll({
    scrollerRef,
    contentRef,
    busy,
    getSavedOffset: () => readSavedOffset(session),
    active,
  });
  useScrollMemory(scrollerRef, session);
  return (
    <div ref={scrollerRef} data-testid="scroller" tabIndex={0}>
      <div ref={contentRef}>
        <button type="button" data-testid="run">
          Run <kbd>Enter</kbd>
        </button>
        <pre data-testid="output" style={{ overflowY: "auto" }}>
          <code>lines</code>
        </pre>
      </div>
      {showJump && (
        <button type="button" data-testid="jump" onClick={() => scrollToBottom(true)}>
          jump
        </button>
      )}
    </div>
  );
}

function mount(opts: { busy?: boolean; session?: string; saved?: string; scrollHeight?: number; clientHeight?: number } = {}) {
  if (opts.saved !== undefined) localStorage.setItem(SCROLL_KEY_PREFIX + (opts.session ?? "s1"), opts.saved);
  const view = render(<Harness busy={opts.busy} session={opts.session} />);
  const scroller = screen.getByTestId("scroller");
  const g = fakeGeometry(scroller, opts.scrollHeight ?? 2000, opts.clientHeight ?? 500);
  // The opening position is read 60 ms after the view is created.
  act(() => vi.advanceTimersByTime(60));
  return { ...view, scroller, g };
}

/** The user scrolls (by wheel), landing at `top`. */
function wheelTo(scroller: HTMLElement, g: Geometry, top: number) {
  fireEvent.wheel(scroller, { deltaY: top < g.top ? -100 : 100 });
  g.top = top;
  fireEvent.scroll(scroller);
  runFrames();
}

const jumpShown = () => screen.queryByTestId("jump") !== null;

beforeEach(() => {
  localStorage.clear();
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
  frames = new Map();
  nextFrameId = 1;
  resizeCallbacks = [];
  observed = new Map();
  vi.stubGlobal("requestAnimationFrame", (cb: FrameRequestCallback) => {
    const id = nextFrameId++;
    frames.set(id, cb);
    return id;
  });
  vi.stubGlobal("cancelAnimationFrame", (id: number) => frames.delete(id));
  vi.stubGlobal(
    "ResizeObserver",
    class {
      constructor(private readonly cb: () => void) {
        resizeCallbacks.push(cb);
        observed.set(cb, new Set());
      }
      observe(el: Element) {
        observed.get(this.cb)!.add(el);
      }
      disconnect() {
        observed.get(this.cb)!.clear();
      }
    },
  );
});

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

/** The element's box changed: the observers watching it report, and their frame runs. */
function resized(el: Element) {
  act(() => resizeCallbacks.forEach((cb) => observed.get(cb)?.has(el) && cb()));
  runFrames();
}

describe("a view that changes size", () => {
  it("keeps the bottom in view while following when it shrinks (a notice above the composer)", () => {
    const { scroller, g } = mount();
    expect(g.top).toBe(1500);
    g.clientHeight = 400;
    resized(scroller);
    expect(g.top).toBe(1600);
  });
});

describe("opening position", () => {
  it.each([
    ["80", 1500, false],
    ["81", 81, true],
    ["not a number", 1500, false],
  ])("a saved offset of %s opens at %i (jump button %s)", (saved, top, jump) => {
    const { g } = mount({ saved });
    expect(g.top).toBe(top);
    expect(jumpShown()).toBe(jump);
  });

  it("shows no jump button when the content is barely taller than the view", () => {
    const { g } = mount({ saved: "90", scrollHeight: 580, clientHeight: 500 });
    expect(g.top).toBe(80);
    expect(jumpShown()).toBe(false);
  });
});

describe("pinnedAfterGesture", () => {
  it.each<[boolean, GestureIntent, boolean, number, number, boolean, string]>([
    [false, "down", true, 1500, 400, true, "reaching the bottom pins"],
    [true, "up", false, 300, 1500, false, "a wheel that moved the view up unpins"],
    [true, "by-position", false, 300, 1500, false, "a drag that moved the view up unpins"],
    [true, "down", false, 300, 541, true, "shrinking content pulling the view up under a downward gesture keeps following"],
    [true, "up", false, 1000, 1000, true, "a wheel over a code block that left the view still keeps following"],
    [false, "by-position", false, 1200, 1000, false, "moving down short of the bottom stays put"],
  ])("%s, %s, at bottom %s, top %i from %i → %s (%s)", (pinned, intent, atBottom, top, start, expected) => {
    expect(pinnedAfterGesture(pinned, intent, atBottom, top, start)).toBe(expected);
  });
});

describe("keyIntent", () => {
  const inside = (html: string) => {
    document.body.innerHTML = html;
    return document.querySelector("[data-t]");
  };
  it.each<[string, boolean, string, GestureIntent | null]>([
    ["PageUp", false, "<div data-t></div>", "up"],
    ["Home", false, "<div data-t></div>", "up"],
    ["End", false, "<div data-t></div>", "down"],
    [" ", false, "<div data-t></div>", "down"],
    [" ", true, "<div data-t></div>", "up"],
    [" ", false, "<button data-t></button>", null],
    ["ArrowUp", false, "<button data-t></button>", "up"],
    ["ArrowUp", false, "<textarea data-t></textarea>", null],
    ["ArrowDown", false, "<div role='menu'><div data-t></div></div>", null],
    ["a", false, "<div data-t></div>", null],
  ])("%j (shift %s) in %s → %s", (key, shift, html, expected) => {
    expect(keyIntent(key, shift, inside(html))).toBe(expected);
  });
});

describe("following the bottom", () => {
  it("follows growth while pinned; a wheel gesture away stops it and offers the jump button", () => {
    const { scroller, g } = mount();
    grow(g, 300);
    expect(g.top).toBe(g.scrollHeight - g.clientHeight);

    wheelTo(scroller, g, 400);
    grow(g, 300);
    expect(g.top).toBe(400);
    expect(jumpShown()).toBe(true);

    // The jump button pins again and scrolls smoothly to the bottom.
    fireEvent.click(screen.getByTestId("jump"));
    expect(scroller.scrollTo).toHaveBeenLastCalledWith({ top: g.scrollHeight, behavior: "smooth" });
    expect(jumpShown()).toBe(false);
  });

  it.each([
    ["makes the content grow before the next frame", (g: Geometry) => (g.scrollHeight += 300)],
    // An answered approval card leaves the thread: the engine pulls the view up, then new output grows it again.
    ["makes the content shrink, pulling the view up, and grow again", (g: Geometry) => {
      g.scrollHeight -= 241;
      g.top = Math.min(g.top, g.scrollHeight - g.clientHeight);
      g.scrollHeight += 93;
    }],
    // A turn's edge started a smooth scroll that is still landing under the pressed button.
    ["lands while the view's own smooth scroll is in flight", (g: Geometry) => {
      g.scrollHeight += 600;
      g.top = 1000;
    }],
  ])("keeps following when a click on a card's button %s", (_, change) => {
    const { scroller, g } = mount();
    const kbd = scroller.querySelector("kbd")!;
    fireEvent.pointerDown(kbd);
    change(g);
    fireEvent.scroll(scroller);
    fireEvent.pointerUp(window);
    fireEvent.click(kbd);
    runFrames();
    grow(g, 400);
    expect(g.top).toBe(g.scrollHeight - g.clientHeight);
    expect(jumpShown()).toBe(false);
  });

  it.each([
    ["released before its scroll event arrives", false],
    ["held while growth is followed before its scroll event arrives", true],
  ])("stops following a scrollbar pulled up quickly, %s", (_, growFirst) => {
    const { scroller, g } = mount();
    Object.defineProperty(scroller, "clientWidth", { configurable: true, get: () => 800 });
    fireEvent.pointerDown(scroller, { offsetX: 802 });
    g.top = 600;
    if (growFirst) grow(g, 200);
    else fireEvent.pointerUp(window);
    runFrames();
    grow(g, 200);
    expect(g.top).toBe(600);
    expect(jumpShown()).toBe(true);
  });

  it("keeps following when a press on the thread's empty margin meets content pulling the view up", () => {
    const { scroller, g } = mount();
    Object.defineProperty(scroller, "clientWidth", { configurable: true, get: () => 800 });
    fireEvent.pointerDown(scroller, { offsetX: 100 });
    g.scrollHeight -= 241;
    g.top = Math.min(g.top, g.scrollHeight - g.clientHeight);
    g.scrollHeight += 300;
    fireEvent.scroll(scroller);
    fireEvent.pointerUp(window);
    runFrames();
    grow(g, 100);
    expect(g.top).toBe(g.scrollHeight - g.clientHeight);
  });

  it("stops following when a selection dragged past the top edge scrolls the view up", () => {
    const { scroller, g } = mount();
    const run = screen.getByTestId("run");
    fireEvent.pointerDown(run, { clientX: 10, clientY: 100 });
    fireEvent.pointerMove(window, { clientX: 10, clientY: 20 });
    g.top = 900;
    fireEvent.scroll(scroller);
    grow(g, 200);
    expect(g.top).toBe(900);
    expect(jumpShown()).toBe(true);
  });

  it("stops following at a wheel turned up whose smooth scroll has not moved the view yet", () => {
    const { scroller, g } = mount();
    fireEvent.wheel(scroller, { deltaY: -100 });
    runFrames();
    grow(g, 300);
    expect(g.top).toBe(1500);
    expect(jumpShown()).toBe(true);
  });

  it("keeps following when the wheel scrolls a tool output inside the thread", () => {
    const { g } = mount();
    const output = screen.getByTestId("output");
    Object.defineProperty(output, "scrollHeight", { configurable: true, get: () => 900 });
    Object.defineProperty(output, "clientHeight", { configurable: true, get: () => 300 });
    output.scrollTop = 200;
    fireEvent.wheel(output.firstElementChild!, { deltaY: -100 });
    runFrames();
    grow(g, 300);
    expect(g.top).toBe(g.scrollHeight - g.clientHeight);
    expect(jumpShown()).toBe(false);
  });

  it.each<[string, boolean, boolean]>([
    ["lands a few frames later", false, true],
    // A busy machine, or content growing under the smooth scroll: however late, it still pins.
    ["lands seconds later, after frames of growth", true, true],
  ])("follows again once a wheel turned towards the end %s", (_, lateAndGrowing) => {
    const { scroller, g } = mount();
    wheelTo(scroller, g, 400);
    fireEvent.wheel(scroller, { deltaY: 100 });
    runFrames();
    expect(jumpShown()).toBe(true);
    if (lateAndGrowing) {
      const start = performance.now();
      vi.spyOn(performance, "now").mockImplementation(() => start + 3_000);
      for (let i = 0; i < 20; i++) {
        g.top += 20;
        fireEvent.scroll(scroller);
        grow(g, 100);
        runFrames();
      }
      expect(jumpShown()).toBe(true);
    }
    // The engine's smooth scroll arrives.
    g.top = g.scrollHeight - g.clientHeight;
    fireEvent.scroll(scroller);
    grow(g, 300);
    expect(g.top).toBe(g.scrollHeight - g.clientHeight);
    expect(jumpShown()).toBe(false);
  });

  it("does not follow again when the wheel turns up before the view lands at the bottom", () => {
    const { scroller, g } = mount();
    wheelTo(scroller, g, 400);
    fireEvent.wheel(scroller, { deltaY: 100 });
    runFrames();
    fireEvent.wheel(scroller, { deltaY: -100 });
    runFrames();
    // Shrinking content pulls the view to the end: no gesture of the user's brought it there.
    g.top = g.scrollHeight - g.clientHeight;
    fireEvent.scroll(scroller);
    const top = g.top;
    grow(g, 300);
    expect(g.top).toBe(top);
    expect(jumpShown()).toBe(true);
  });

  it("follows growth in the frame that measured it, and a wheel turned up right after is not undone", () => {
    const { scroller, g } = mount();
    // The growth is followed before the frame is drawn, with no frame of delay.
    g.scrollHeight += 300;
    act(() => resizeCallbacks.forEach((cb) => cb()));
    expect(g.top).toBe(1800);
    fireEvent.wheel(scroller, { deltaY: -100 });
    g.top -= 200;
    fireEvent.scroll(scroller);
    runFrames();
    grow(g, 300);
    expect(g.top).toBe(1600);
    expect(jumpShown()).toBe(true);
  });

  it("is not fooled by scroll events of its own smooth scroll still in flight", () => {
    const { scroller, g } = mount();
    // A smooth scroll is half way when the content grows: plain scroll events alone never unpin.
    g.top = 700;
    fireEvent.scroll(scroller);
    grow(g, 400);
    expect(g.top).toBe(g.scrollHeight - g.clientHeight);
  });

  it("stops following the moment the scrollbar is dragged up, and a release anywhere ends the drag", () => {
    const { scroller, g } = mount();
    Object.defineProperty(scroller, "clientWidth", { configurable: true, get: () => 800 });
    fireEvent.pointerDown(scroller, { offsetX: 802 });
    runFrames();
    g.top = 300;
    fireEvent.scroll(scroller);
    // No frame has run yet: the drag's scroll event alone has unpinned the view.
    g.scrollHeight += 200;
    act(() => resizeCallbacks.forEach((cb) => cb()));
    runFrames();
    expect(g.top).toBe(300);
    expect(jumpShown()).toBe(true);

    // Released outside the scroller.
    fireEvent.pointerUp(window);
    runFrames();
    // Outside a drag, scroll events no longer decide anything.
    g.top = g.scrollHeight - g.clientHeight;
    fireEvent.scroll(scroller);
    grow(g, 100);
    expect(g.top).toBe(g.scrollHeight - g.clientHeight - 100);
  });

  it("scrolls smoothly to the bottom when a turn starts and when it ends", () => {
    const { scroller, g, rerender } = mount();
    wheelTo(scroller, g, 100);
    rerender(<Harness busy />);
    expect(scroller.scrollTo).toHaveBeenLastCalledWith({ top: g.scrollHeight, behavior: "smooth" });
    wheelTo(scroller, g, 100);
    rerender(<Harness busy={false} />);
    expect(scroller.scrollTo).toHaveBeenCalledTimes(2);
  });
});

describe("hidden tabs", () => {
  it("come back where the user was reading, though hiding lost the scroller's offset", () => {
    const { scroller, g, rerender } = mount();
    wheelTo(scroller, g, 640);
    rerender(<Harness active={false} />);
    // Hidden: no size, and the engine drops the offset.
    g.clientHeight = 0;
    g.top = 0;
    fireEvent.scroll(scroller);
    g.clientHeight = 500;
    rerender(<Harness active />);
    expect(g.top).toBe(640);
    expect(jumpShown()).toBe(true);
  });
});

describe("saving the reading position", () => {
  it("stores the rounded offset after a burst of scrolling and removes it near the bottom", () => {
    const { scroller, g } = mount();
    const key = `${SCROLL_KEY_PREFIX}s1`;
    g.top = 612.6;
    fireEvent.scroll(scroller);
    act(() => vi.advanceTimersByTime(249));
    expect(localStorage.getItem(key)).toBeNull();
    act(() => vi.advanceTimersByTime(1));
    expect(localStorage.getItem(key)).toBe("613");

    // Within 80 px of the bottom: the session reopens at the bottom.
    g.top = g.scrollHeight - g.clientHeight - 80;
    fireEvent.scroll(scroller);
    act(() => vi.advanceTimersByTime(250));
    expect(localStorage.getItem(key)).toBeNull();
  });

  it("files the position under the session current at the time", () => {
    const { scroller, g, rerender } = mount({ session: "a" });
    g.top = 300;
    fireEvent.scroll(scroller);
    // The session changes before the burst's timer fires: nothing lands under either key.
    rerender(<Harness session="b" />);
    act(() => vi.advanceTimersByTime(300));
    expect(localStorage.getItem(`${SCROLL_KEY_PREFIX}a`)).toBeNull();
    g.top = 350;
    fireEvent.scroll(scroller);
    act(() => vi.advanceTimersByTime(250));
    expect(localStorage.getItem(`${SCROLL_KEY_PREFIX}b`)).toBe("350");
  });
});
