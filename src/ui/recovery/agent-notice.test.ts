import { afterEach, describe, expect, it } from "vitest";
import { setLang } from "../../i18n";
import type { AgentLink } from "../../root/state";
import { agentNotice, formatSilence, type AgentNotice, type AgentNoticeInput } from "./agent-notice";

const online: AgentLink = { status: "online" };
const stopped: AgentLink = { status: "stopped", reason: "crash_loop", details: ["veldrane exited (code 1)", "boom"] };
const input = (over: Partial<AgentNoticeInput>): AgentNoticeInput => ({
  agent: online,
  offline: false,
  lost: false,
  stalledSince: null,
  ...over,
});

describe("agentNotice", () => {
  it.each<[string, Partial<AgentNoticeInput>, AgentNotice]>([
    ["nothing to say while the agent answers", {}, { kind: "none" }],
    ["a lost tab says so whatever else holds", { lost: true, offline: true, agent: stopped }, { kind: "lost" }],
    [
      "a tab whose agent ended shows the automatic try",
      { offline: true, agent: { status: "restarting", attempt: 2 } },
      { kind: "restarting", attempt: 2 },
    ],
    ["a new agent that has not reached the tab yet still reads as restarting", { offline: true }, { kind: "restarting", attempt: 0 }],
    [
      "an agent that is not restarted by itself shows why and its last words",
      { offline: true, agent: stopped },
      { kind: "stopped", reason: "crash_loop", details: ["veldrane exited (code 1)", "boom"] },
    ],
    ["a silent turn of a running agent is a stall", { stalledSince: 5000 }, { kind: "stalled", since: 5000 }],
    [
      "no stall bar over a restart: the restart notice says more",
      { stalledSince: 5000, agent: { status: "restarting", attempt: 0 } },
      { kind: "none" },
    ],
  ])("%s", (_name, over, expected) => {
    expect(agentNotice(input(over))).toEqual(expected);
  });
});

describe("formatSilence", () => {
  afterEach(() => setLang("en"));

  it.each<[number, string]>([
    [0, "0 s"],
    [59_999, "59 s"],
    [60_000, "1 min 0 s"],
    [125_400, "2 min 5 s"],
  ])("%i ms reads %s", (ms, text) => {
    expect(formatSilence(ms)).toBe(text);
  });

  it("follows the language", () => {
    setLang("zh-CN");
    expect(formatSilence(125_000)).toBe("2 分 5 秒");
  });
});
