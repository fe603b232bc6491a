import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { assistant, stateWith, user } from "../test-support/state-fixtures";
import type { ChatMessage, State } from "../state/types";
import { MemoryRelease, RELEASE_MIN_INTERVAL_MS, RELEASE_QUIET_MS, releaseDue } from "./memory-release";

const text = (t: string) => [{ kind: "text" as const, text: t }];
const question = user(1, "why");
const thread = [question, assistant(1, text("Because"))];
const at = (messages: ChatMessage[], busy = false): State => stateWith({ messages, busy });

describe("releaseDue", () => {
  it.each<[string, State, State, boolean]>([
    ["the turn ends", at(thread, true), at(thread, false), true],
    ["a turn starts", at([question], false), at([question], true), false],
    ["an answer streams on", at(thread, true), at([question, assistant(1, text("Because of"))], true), false],
    ["a message is added", at(thread), at([...thread, user(2, "and")]), false],
    ["New chat clears the thread", at(thread), at([]), true],
    ["a compaction leaves fewer messages", at([...thread, user(2, "and")]), at([user(2, "summary")]), true],
    ["another session is loaded", at(thread), at([user(1, "other"), assistant(1, text("x"), false), user(2, "y")]), true],
    ["a session is loaded into an empty thread", at([]), at(thread), true],
    ["the first message is sent", at([]), at([question]), false],
    ["nothing in the thread changed", at(thread), { ...at(thread), model: "m" }, false],
  ])("%s", (_, previous, next, due) => {
    expect(releaseDue(previous, next)).toBe(due);
  });
});

describe("MemoryRelease", () => {
  let collect: ReturnType<typeof vi.fn<() => Promise<unknown>>>;
  let release: MemoryRelease;

  beforeEach(() => {
    vi.useFakeTimers({ now: 1_000_000 });
    collect = vi.fn(() => Promise.resolve(null));
    release = new MemoryRelease({ collect, now: () => Date.now() });
  });
  afterEach(() => vi.useRealTimers());

  it("collects once, after a quiet spell that every new request starts again", () => {
    release.request();
    vi.advanceTimersByTime(RELEASE_QUIET_MS - 1);
    release.request();
    vi.advanceTimersByTime(RELEASE_QUIET_MS - 1);
    expect(collect).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(collect).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(RELEASE_MIN_INTERVAL_MS * 3);
    expect(collect).toHaveBeenCalledTimes(1);
  });

  it("holds a second collection back until the interval since the first has passed", () => {
    release.request();
    vi.advanceTimersByTime(RELEASE_QUIET_MS);
    release.request();
    vi.advanceTimersByTime(RELEASE_MIN_INTERVAL_MS - 1);
    expect(collect).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(1);
    expect(collect).toHaveBeenCalledTimes(2);
  });

  it("shrugs off a host that cannot collect", async () => {
    collect.mockImplementation(() => Promise.reject(new Error("no host")));
    release.request();
    vi.advanceTimersByTime(RELEASE_QUIET_MS);
    await Promise.resolve();
    expect(collect).toHaveBeenCalledTimes(1);
  });
});
