import { describe, expect, it } from "vitest";
import { PAGE_CHARS } from "./pages";
import { DRAIN_FRAMES, DRAW_BUDGET_MAX, DRAW_BUDGET_MIN, DRAW_FRAME_MS, frameBudget, nextDrawBudget, skipsToNewest } from "./draw-budget";

describe("nextDrawBudget", () => {
  it.each<[string, number, number, number, number]>([
    // budget, chars drawn, ms spent → next budget
    ["a frame at exactly the target pace keeps the budget", 4000, 4000, DRAW_FRAME_MS, 4000],
    ["a slow frame halves the distance to what fits", 4000, 4000, 4 * DRAW_FRAME_MS, 2500],
    ["a fast frame lets the next one draw more", 4000, 4000, DRAW_FRAME_MS / 2, 6000],
    ["a very fast frame lets the next draw half as much again, no more", 4000, 4000, DRAW_FRAME_MS / 10, 6000],
    ["a very slow machine still draws a little each frame", 800, 4000, 400, DRAW_BUDGET_MIN],
    ["a very fast one is capped, so a burst is still spread", 20_000, 20_000, 0.5, DRAW_BUDGET_MAX],
    ["a few characters say nothing about the pace", 4000, 50, 30, 4000],
    ["a frame measured at no time at all says nothing", 4000, 4000, 0, 4000],
  ])("%s", (_, budget, chars, spent, expected) => {
    expect(nextDrawBudget(budget, chars, spent)).toBe(expected);
  });

  it("settles at the characters that fit in the frame time", () => {
    let budget = 4000;
    // A machine drawing 150 characters per millisecond.
    for (let i = 0; i < 20; i++) budget = nextDrawBudget(budget, budget, budget / 150);
    expect(Math.abs(budget - 150 * DRAW_FRAME_MS)).toBeLessThanOrEqual(1);
  });
});

describe("frameBudget", () => {
  it.each<[string, number, number, number]>([
    ["a small backlog is drawn at the time budget's pace", 1500, 10_000, 1500],
    ["nothing behind: the time budget", 1500, 0, 1500],
    ["a backlog the time budget would trail drains within its frames", 1500, 120_000, 120_000 / DRAIN_FRAMES],
    ["what is on screen past the closed blocks is no backlog", 1500, -300, 1500],
  ])("%s", (_, timeBudget, backlog, expected) => {
    expect(frameBudget(timeBudget, backlog)).toBe(expected);
  });

  it("keeps to the time budget while the view follows a text still arriving, however far behind", () => {
    // Catching up there would only draw text that scrolls past; the jump to the newest page drains it.
    expect(frameBudget(1500, 120_000, true)).toBe(1500);
    expect(frameBudget(1500, 0, true)).toBe(1500);
  });
});

describe("going on from the newest page", () => {
  const P = PAGE_CHARS;
  it.each<[string, number, number, boolean, boolean]>([
    ["stopped, more than two pages and ten frames behind", 2.5 * P, P / 5, true, true],
    ["stopped, ten frames' worth is the larger bar", 2.5 * P, P / 3, true, false],
    ["stopped, under two pages", 2 * P - 100, 10, true, false],
    ["arriving, the same backlog is drawn in order", 2.5 * P, P / 5, false, false],
    ["arriving, more than four pages and forty frames behind", 8.5 * P, P / 5, false, true],
    ["arriving, forty frames' worth is the larger bar", 8.5 * P, P / 4, false, false],
    ["arriving, under four pages", 4 * P - 100, 10, false, false],
  ])("%s", (_, backlog, budget, quiet, skips) => {
    expect(skipsToNewest(backlog, budget, quiet)).toBe(skips);
  });
});
