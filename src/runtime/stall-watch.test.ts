import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { parseStallSeconds } from "./stall-limit";
import { StallWatch } from "./stall-watch";

describe("parseStallSeconds", () => {
  it.each<[string | null, number]>([
    [null, 120],
    ["", 120],
    ["abc", 120],
    ["Infinity", 120],
    ["45", 45],
    ["2.6", 3],
    ["0", 1],
    ["-5", 1],
    ["99999", 3600],
  ])("%j reads as %i s", (raw, seconds) => {
    expect(parseStallSeconds(raw)).toBe(seconds);
  });
});

describe("StallWatch", () => {
  let changes: (number | null)[];
  let limit: number;
  let watch: StallWatch;

  beforeEach(() => {
    vi.useFakeTimers({ now: 1_000_000 });
    changes = [];
    limit = 2000;
    watch = new StallWatch((since) => changes.push(since), { now: () => Date.now(), limitMs: () => limit });
  });

  afterEach(() => {
    watch.dispose();
    vi.useRealTimers();
  });

  it("reports a silence of the limit's length once, with when it began", () => {
    watch.setWatching(true);
    vi.advanceTimersByTime(1999);
    expect(changes).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(changes).toEqual([1_000_000]);
    vi.advanceTimersByTime(10_000);
    expect(changes).toEqual([1_000_000]);
  });

  it("each word of the agent starts the silence again", () => {
    watch.setWatching(true);
    vi.advanceTimersByTime(1500);
    watch.activity();
    vi.advanceTimersByTime(1500);
    expect(changes).toEqual([]);
    vi.advanceTimersByTime(500);
    expect(changes).toEqual([1_001_500]);
  });

  it("a word after the stall ends it, and a new silence is reported again", () => {
    watch.setWatching(true);
    vi.advanceTimersByTime(2000);
    watch.activity();
    expect(changes).toEqual([1_000_000, null]);
    vi.advanceTimersByTime(2000);
    expect(changes).toEqual([1_000_000, null, 1_002_000]);
  });

  it("no longer waiting on the agent (turn over, approval open) ends the stall and the watch", () => {
    watch.setWatching(true);
    vi.advanceTimersByTime(2000);
    watch.setWatching(false);
    vi.advanceTimersByTime(10_000);
    expect(changes).toEqual([1_000_000, null]);
    // Waiting again (the approval answered) counts from that moment.
    watch.setWatching(true);
    vi.advanceTimersByTime(1999);
    expect(changes).toEqual([1_000_000, null]);
  });

  it("a limit raised during the turn is honoured before any alarm", () => {
    limit = 1000;
    watch.setWatching(true);
    vi.advanceTimersByTime(500);
    limit = 5000;
    vi.advanceTimersByTime(4499);
    expect(changes).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(changes).toEqual([1_000_000]);
  });
});
