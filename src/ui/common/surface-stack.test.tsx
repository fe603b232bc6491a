import { useRef, useState } from "react";
import { act, fireEvent, render, screen } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { SurfaceStack, windowSurfaces, type Surface } from "./surface-stack";
import { useSurface } from "./use-surface";

function element(parent: Element = document.body): HTMLElement {
  return parent.appendChild(document.createElement("div"));
}

describe("SurfaceStack", () => {
  it("closes the most recent surface first, whatever order they leave in", () => {
    const stack = new SurfaceStack();
    const closed: string[] = [];
    const surface = (name: string): Surface => ({ close: () => closed.push(name) });
    const offA = stack.open(surface("a"));
    const offB = stack.open(surface("b"));
    stack.open(surface("c"));
    offB();
    expect(stack.closeTop()).toBe(true);
    expect(closed).toEqual(["c"]);
    offA();
    // "c" closed itself only in our record: it is still on the stack.
    stack.closeTop();
    expect(closed).toEqual(["c", "c"]);
  });

  it.each<[string, () => Element | null, boolean]>([
    ["mounted", () => element(), true],
    ["inside a hidden tab", () => element(Object.assign(element(), { hidden: true })), false],
    ["detached", () => document.createElement("div"), false],
    ["not mounted yet", () => null, false],
  ])("a surface %s is drawn: %s", (_, make, drawn) => {
    const stack = new SurfaceStack();
    const close = vi.fn();
    const el = make();
    stack.open({ close, element: () => el });
    expect(stack.top() !== null).toBe(drawn);
    expect(stack.closeTop()).toBe(drawn);
    expect(close).toHaveBeenCalledTimes(drawn ? 1 : 0);
  });

  it("skips a hidden surface above a drawn one", () => {
    const stack = new SurfaceStack();
    const below = vi.fn();
    const hiddenTab = Object.assign(element(), { hidden: true });
    const hiddenEl = element(hiddenTab);
    const shown = element();
    stack.open({ close: below, element: () => shown });
    stack.open({ close: () => {}, element: () => hiddenEl });
    stack.closeTop();
    expect(below).toHaveBeenCalledTimes(1);
  });

  it("Escape closes the top surface unless a handler nearer the focus took it", () => {
    const stack = new SurfaceStack();
    const close = vi.fn();
    stack.open({ close });
    const escape = (init: KeyboardEventInit = {}) => {
      const e = new KeyboardEvent("keydown", { key: "Escape", cancelable: true, ...init });
      return e;
    };
    const taken = escape();
    taken.preventDefault();
    stack.handleKey(taken);
    stack.handleKey(escape({ isComposing: true }));
    stack.handleKey(new KeyboardEvent("keydown", { key: "Enter", cancelable: true }));
    expect(close).not.toHaveBeenCalled();
    const plain = escape();
    stack.handleKey(plain);
    expect(close).toHaveBeenCalledTimes(1);
    expect(plain.defaultPrevented).toBe(true);
  });
});

describe("useSurface", () => {
  function Popover({ name, onClose }: { name: string; onClose: () => void }) {
    const ref = useRef<HTMLDivElement>(null);
    useSurface(ref, onClose);
    return (
      <div ref={ref} role="dialog" aria-label={name}>
        {name}
      </div>
    );
  }

  function Host() {
    const [open, setOpen] = useState({ outer: true, inner: true });
    // A new close function every render must not move the outer surface up.
    const closeOuter = () => setOpen((o) => ({ ...o, outer: false }));
    return (
      <>
        {open.outer && <Popover name="outer" onClose={closeOuter} />}
        {open.inner && <Popover name="inner" onClose={() => setOpen((o) => ({ ...o, inner: false }))} />}
      </>
    );
  }

  it("Escape on the window closes the mounted surfaces from the top, one per press", () => {
    render(<Host />);
    const escape = () => fireEvent.keyDown(window, { key: "Escape" });
    act(escape);
    expect(screen.queryByRole("dialog", { name: "inner" })).toBeNull();
    expect(screen.getByRole("dialog", { name: "outer" })).toBeTruthy();
    act(escape);
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(windowSurfaces.top()).toBeNull();
  });
});
