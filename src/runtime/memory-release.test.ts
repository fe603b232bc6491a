import { describe, expect, it, vi } from "vitest";
import { createInitialState } from "../state/initial-state";
import type { ChatMessage, State } from "../state/types";
import { MemoryRelease, RELEASE_MIN_INTERVAL_MS, RELEASE_QUIET_MS, releaseDue } from "./memory-release";

const user = (text: string, turn: number): ChatMessage => ({ kind: "user", text, clientId: `c${turn}`, turn });
const answer = (text: string, turn: number, pending = false): ChatMessage => ({
  kind: "assistant",
  turn,
  pending,
  segments: [{ kind: "text", text }],
});

const question = user("why", 1);
const streaming = answer("Because", 1, true);
const thread = [question, streaming];
const at = (messages: ChatMessage[], busy = false): State => ({ ...createInitialState(), messages, busy });

describe("releaseDue", () => {
  it.each<[string, State, State, boolean]>([
    ["the turn ends", at(thread, true), at(thread, false), true],
    ["a turn starts", at([question], false), at([question], true), false],
    ["an answer streams on", at(thread, true), at([question, answer("Because of", 1, true)], true), false],
    ["a message is added", at(thread), at([...thread, user("and", 2)]), false],
    ["New chat clears the thread", at(thread), at([]), true],
    ["a compaction leaves fewer messages", at([...thread, user("and", 2)]), at([user("summary", 2)]), true],
    ["another session is loaded", at(thread), at([user("other", 1), answer("x", 1), user("y", 2)]), true],
    ["a session is loaded into an empty thread", at([]), at(thread), true],
    ["the first message is sent", at([]), at([question]), false],
    ["nothing in the thread changed", at(thread), { ...at(thread), model: "m" }, false],
  ])("%s", (_, previous, next, due) => {
    expect(releaseDue(previous, next)).toBe(due);
  });
});

function fakeRelease(collect = vi.fn(() => Promise.resolve(null))) {
  let clock = 0;
  const timers = new Map<number, { due: number; run: () => void }>();
  let nextId = 1;
  const release = new MemoryRelease({
    collect,
    now: () => clock,
    setTimer: (run, ms) => {
      timers.set(nextId, { due: clock + ms, run });
      return nextId++;
    },
    clearTimer: (id) => timers.delete(id as number),
  });
  const advance = (ms: number) => {
    const end = clock + ms;
    for (;;) {
      const next = [...timers.entries()].filter(([, t]) => t.due <= end).sort((a, b) => a[1].due - b[1].due)[0];
      if (next === undefined) break;
      timers.delete(next[0]);
      clock = next[1].due;
      next[1].run();
    }
    clock = end;
  };
  return { release, collect, advance };
}

describe("MemoryRelease", () => {
  it("collects once, after a quiet spell that every new request starts again", () => {
    const { release, collect, advance } = fakeRelease();
    release.request();
    advance(RELEASE_QUIET_MS - 1);
    release.request();
    advance(RELEASE_QUIET_MS - 1);
    expect(collect).not.toHaveBeenCalled();
    advance(1);
    expect(collect).toHaveBeenCalledTimes(1);
    advance(RELEASE_MIN_INTERVAL_MS * 3);
    expect(collect).toHaveBeenCalledTimes(1);
  });

  it("holds a second collection back until the interval since the first has passed", () => {
    const { release, collect, advance } = fakeRelease();
    release.request();
    advance(RELEASE_QUIET_MS);
    release.request();
    advance(RELEASE_MIN_INTERVAL_MS - 1);
    expect(collect).toHaveBeenCalledTimes(1);
    advance(1);
    expect(collect).toHaveBeenCalledTimes(2);
  });

  it("shrugs off a host that cannot collect", async () => {
    const { release, collect, advance } = fakeRelease(vi.fn(() => Promise.reject(new Error("no host"))));
    release.request();
    advance(RELEASE_QUIET_MS);
    await Promise.resolve();
    expect(collect).toHaveBeenCalledTimes(1);
  });
});
