import { useRef, useState } from "react";
import { act, fireEvent, render, screen } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { trappedTabTarget, useFocusTrap } from "./use-focus-trap";

describe("trappedTabTarget", () => {
  it.each<[string, number, number, boolean, number | null]>([
    ["Tab on the last control wraps to the first", 2, 3, false, 0],
    ["Shift+Tab on the first wraps to the last", 0, 3, true, 2],
    ["Tab in the middle is the browser's", 1, 3, false, null],
    ["Shift+Tab in the middle is the browser's", 1, 3, true, null],
    ["from the container, Tab goes to the first", -1, 3, false, 0],
    ["from the container, Shift+Tab to the last", -1, 3, true, 2],
    ["no controls: the container keeps the focus", -1, 0, false, -1],
  ])("%s", (_, index, count, backwards, expected) => {
    expect(trappedTabTarget(index, count, backwards)).toBe(expected);
  });
});

function Dialog({ onDone }: { onDone: (focusOutside: boolean) => void }) {
  const ref = useRef<HTMLDivElement>(null);
  useFocusTrap(ref);
  return (
    <div ref={ref} role="dialog" tabIndex={-1}>
      <button type="button" onClick={() => onDone(false)}>
        first
      </button>
      <button type="button" disabled>
        disabled
      </button>
      <button type="button" onClick={() => onDone(true)}>
        last
      </button>
    </div>
  );
}

function Page() {
  const [open, setOpen] = useState(false);
  const outside = useRef<HTMLTextAreaElement>(null);
  return (
    <>
      <button type="button" onClick={() => setOpen(true)}>
        opener
      </button>
      <textarea ref={outside} aria-label="composer" />
      {open && (
        <Dialog
          onDone={(focusOutside) => {
            if (focusOutside) outside.current?.focus();
            setOpen(false);
          }}
        />
      )}
    </>
  );
}

const active = () => (document.activeElement as HTMLElement | null)?.textContent || document.activeElement?.getAttribute("aria-label");

describe("useFocusTrap", () => {
  it("takes the focus, cycles Tab inside, and gives the focus back on close", () => {
    render(<Page />);
    const opener = screen.getByRole("button", { name: "opener" });
    opener.focus();
    act(() => opener.click());
    expect(active()).toBe("first");
    const dialog = screen.getByRole("dialog");
    fireEvent.keyDown(dialog, { key: "Tab", shiftKey: true });
    expect(active()).toBe("last");
    fireEvent.keyDown(dialog, { key: "Tab" });
    expect(active()).toBe("first");
    act(() => screen.getByRole("button", { name: "first" }).click());
    expect(active()).toBe("opener");
  });

  it("leaves the focus where a command put it outside the dialog", () => {
    render(<Page />);
    const opener = screen.getByRole("button", { name: "opener" });
    opener.focus();
    act(() => opener.click());
    act(() => screen.getByRole("button", { name: "last" }).click());
    expect(active()).toBe("composer");
  });
});
