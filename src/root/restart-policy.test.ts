import { describe, expect, it } from "vitest";
import { decideRestart, type AgentEnd, type RestartDecision } from "./restart-policy";

const MIN = 60_000;
const NOW = 100 * MIN;

function end(over: Partial<AgentEnd>): AgentEnd {
  return { now: NOW, startedAt: NOW - 1000, cameUp: true, autoRestarts: [], ...over };
}

describe("decideRestart", () => {
  it.each<[string, Partial<AgentEnd>, RestartDecision]>([
    ["an agent that got going is restarted shortly after", {}, { kind: "auto", delayMs: 500, attempt: 1 }],
    [
      "an agent that announced nothing but ran a while counts as going",
      { cameUp: false, startedAt: NOW - 10_000 },
      { kind: "auto", delayMs: 500, attempt: 1 },
    ],
    [
      "an agent that ends at once, with no restart under way, waits for the user",
      { cameUp: false, startedAt: NOW - 300 },
      { kind: "manual", reason: "early_exit" },
    ],
    [
      "within a run of restarts a quick end is tried again, later each time",
      { cameUp: false, startedAt: NOW - 300, autoRestarts: [NOW - 2000] },
      { kind: "auto", delayMs: 1000, attempt: 2 },
    ],
    [
      "the third restart within the window waits longest",
      { cameUp: false, autoRestarts: [NOW - 5000, NOW - 2000] },
      { kind: "auto", delayMs: 2000, attempt: 3 },
    ],
    [
      "three restarts within five minutes use the guard up",
      { autoRestarts: [NOW - 4 * MIN, NOW - 2 * MIN, NOW - 1000] },
      { kind: "manual", reason: "crash_loop" },
    ],
    [
      "restarts older than the window no longer count",
      { autoRestarts: [NOW - 5 * MIN, NOW - 20 * MIN, NOW - 6 * MIN] },
      { kind: "auto", delayMs: 500, attempt: 1 },
    ],
    [
      "an agent that crashes every few minutes keeps being restarted",
      { autoRestarts: [NOW - 8 * MIN, NOW - 4 * MIN] },
      { kind: "auto", delayMs: 1000, attempt: 2 },
    ],
  ])("%s", (_name, over, expected) => {
    expect(decideRestart(end(over))).toEqual(expected);
  });
});
