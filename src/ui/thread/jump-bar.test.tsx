import { describe, expect, it, vi } from "vitest";
import { fireEvent, render, screen } from "@testing-library/react";
import { assistant, user } from "../../test-support/state-fixtures";
import { dashLook, JumpBar, jumpEntries, nearestSlot } from "./jump-bar";

const ACCENT = "var(--accent)";
const MIX60 = "color-mix(in srgb, var(--accent) 60%, transparent)";
const MIX35 = "color-mix(in srgb, var(--accent) 35%, transparent)";
const REST = "var(--border-strong)";

describe("visibility", () => {
  it.each([
    [[user(1)], false],
    [[user(1), assistant(1, [], false), user(2)], true],
    [[assistant(1, [], false)], false],
  ])("case %#", (messages, shown) => {
    render(<JumpBar messages={messages} onJump={() => {}} />);
    expect(screen.queryByTestId("jump-bar") !== null).toBe(shown);
  });

  it("previews the first 80 characters of each user message", () => {
    expect(jumpEntries([user(1, "x".repeat(100)), assistant(1), user(2, "short")])).toEqual([
      { turn: 1, text: "x".repeat(80) },
      { turn: 2, text: "short" },
    ]);
  });
});

describe("dash widths", () => {
  it.each([
    // No hover: the active dash stands out.
    [0, 3, null, 12, REST, 0],
    [3, 3, null, 18, ACCENT, 0],
    // Hover at 2: a ripple of widths and fading accents, delayed by distance.
    [2, 5, 2, 32, ACCENT, 0],
    [1, 5, 2, 20, MIX60, 20],
    [4, 5, 2, 14, MIX35, 40],
    [5, 5, 2, 18, ACCENT, 60],
    [6, 5, 2, 12, REST, 80],
  ])("dash %i (active %i, hovered %s) is %i px", (index, active, hovered, width, color, delayMs) => {
    expect(dashLook(index, active, hovered)).toEqual({ width, color, delayMs });
  });

  it("hovers the slot whose centre is nearest the pointer", () => {
    expect(nearestSlot([10, 30, 50], 38)).toBe(1);
    expect(nearestSlot([10, 30, 50], 41)).toBe(2);
    expect(nearestSlot([], 5)).toBeNull();
  });
});

describe("activity", () => {
  const dashes = () => Array.from(document.querySelectorAll<HTMLElement>(".jump-bar-dash"), (d) => d.style.width);

  it("makes the newest entry active whenever the items change, and a click jumps to its turn", () => {
    const onJump = vi.fn();
    const messages = [user(1, "first"), assistant(1, [], false), user(2, "second")];
    const { rerender } = render(<JumpBar messages={messages} onJump={onJump} />);
    expect(dashes()).toEqual(["12px", "18px"]);

    fireEvent.click(screen.getByRole("button", { name: "first" }));
    expect(onJump).toHaveBeenCalledExactlyOnceWith(1);
    expect(dashes()).toEqual(["18px", "12px"]);

    // Streamed text arrives: back to the newest turn.
    rerender(<JumpBar messages={[...messages, assistant(2)]} onJump={onJump} />);
    expect(dashes()).toEqual(["12px", "18px"]);
  });
});
