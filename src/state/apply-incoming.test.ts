import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { setLang } from "../i18n";
import type { IncomingEvent } from "../protocol";
import { applyIncoming } from "./apply-incoming";
import { reduce } from "./reduce";
import { assistant, ev, pick, prompt, settings, stateWith, steps, tool, user } from "../test-support/state-fixtures";
import type { State } from "./types";
import { zeroUsage } from "./zero-usage";

const NOW = 50_000;
const ERROR_ID = expect.stringMatching(/^err-[0-9a-z]+-\d+$/);

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(NOW);
});
afterEach(() => {
  vi.useRealTimers();
  setLang("en");
});

const running = (done: string[] = []) => ({
  plan: "P",
  steps: steps("1", "2"),
  completedStepIds: done,
  stepResults: Object.fromEntries(done.map((id) => [id, `r${id}`])),
});

interface Case {
  name: string;
  before: Partial<State>;
  event: IncomingEvent;
  after: Partial<State>;
}

const cases: Case[] = [
  {
    name: "user.message appends a remote message with its own turn",
    before: { messages: [user(1)] },
    event: ev({ type: "user.message", id: 42, text: "from QQ", turn: 7 }),
    after: { busy: true, messages: [user(1), { kind: "user", text: "from QQ", clientId: "remote-42", turn: 7 }] },
  },
  {
    name: "user.message with turn 0 is numbered after the conversation",
    before: { messages: [user(1), assistant(4, [], false)] },
    event: ev({ type: "user.message", id: "x", text: "hi", turn: 0 }),
    after: { busy: true, messages: [user(1), assistant(4, [], false), { kind: "user", text: "hi", clientId: "remote-x", turn: 5 }] },
  },
  {
    name: "$ready marks the tab ready and leaves the conversation alone",
    before: {
      needsSetup: true,
      busy: true,
      messages: [user(1), assistant(2, [], true)],
      pendingConfirms: [{ id: 1, kind: "run_command", command: "ls", prompt }],
      queuedSends: ["later"],
    },
    event: ev({ type: "$ready" }),
    after: { ready: true, needsSetup: false },
  },
  {
    name: "$needs_setup",
    before: { ready: true },
    event: ev({ type: "$needs_setup" }),
    after: { ready: false, needsSetup: true },
  },
  {
    name: "$ready of a new agent ends the outage, keeping the queue and the conversation",
    before: { offline: true, queuedSends: ["typed meanwhile"], messages: [user(1)] },
    event: ev({ type: "$ready" }),
    after: { ready: true, offline: false },
  },
  {
    name: "$needs_setup of a new agent ends the outage too",
    before: { offline: true },
    event: ev({ type: "$needs_setup" }),
    after: { needsSetup: true, offline: false },
  },
  {
    name: "$turn_complete voids every open request but keeps the running plan",
    before: {
      busy: true,
      activeSkill: { name: "s", runAs: "inline" },
      pendingConfirms: [{ id: 1, kind: "run_command", command: "ls", prompt }],
      pendingChoices: [{ id: 1, question: "q", options: [], allowCustom: false }],
      pendingPlans: [{ id: 1, plan: "P" }],
      pendingCheckpoints: [{ id: 1, stepId: "1", result: "r", completed: 1, total: 2 }],
      pendingRevisions: [{ id: 1, reason: "r", remainingSteps: [] }],
      activePlan: running(),
    },
    event: ev({ type: "$turn_complete" }),
    after: {
      busy: false,
      activeSkill: null,
      pendingConfirms: [],
      pendingPathAccess: [],
      pendingChoices: [],
      pendingPlans: [],
      pendingCheckpoints: [],
      pendingRevisions: [],
      activePlan: running(),
    },
  },
  {
    name: "$confirm_required keeps only the request's own fields",
    before: {},
    event: ev({ type: "$confirm_required", id: 3, kind: "run_background", command: "npm run dev", prompt }),
    after: { pendingConfirms: [{ id: 3, kind: "run_background", command: "npm run dev", prompt }] },
  },
  {
    name: "$path_access_required",
    before: {},
    event: ev({
      type: "$path_access_required",
      id: 4,
      path: "/etc/hosts",
      intent: "write",
      toolName: "write_file",
      sandboxRoot: "/w",
      allowPrefix: "/etc/",
      prompt,
    }),
    after: {
      pendingPathAccess: [
        { id: 4, path: "/etc/hosts", intent: "write", toolName: "write_file", sandboxRoot: "/w", allowPrefix: "/etc/", prompt },
      ],
    },
  },
  {
    name: "$choice_required",
    before: {},
    event: ev({ type: "$choice_required", id: 5, question: "Q", options: [{ id: "a", title: "A" }], allowCustom: true }),
    after: { pendingChoices: [{ id: 5, question: "Q", options: [{ id: "a", title: "A" }], allowCustom: true }] },
  },
  {
    name: "$plan_required with a step list",
    before: {},
    event: ev({ type: "$plan_required", id: 6, plan: "P", summary: "S", steps: steps("1") }),
    after: { pendingPlans: [{ id: 6, plan: "P", summary: "S", steps: steps("1") }] },
  },
  {
    name: "$checkpoint_required keeps all seven fields",
    before: {},
    event: ev({
      type: "$checkpoint_required",
      id: 7,
      stepId: "2",
      title: "T",
      result: "R",
      notes: "N",
      completed: 2,
      total: 4,
    }),
    after: {
      pendingCheckpoints: [{ id: 7, stepId: "2", title: "T", result: "R", notes: "N", completed: 2, total: 4 }],
    },
  },
  {
    name: "$revision_required",
    before: {},
    event: ev({ type: "$revision_required", id: 8, reason: "why", remainingSteps: steps("x"), summary: "S" }),
    after: { pendingRevisions: [{ id: 8, reason: "why", remainingSteps: steps("x"), summary: "S" }] },
  },
  {
    name: "$step_completed records the step once and keeps the later result",
    before: { activePlan: running(["1"]) },
    event: ev({ type: "$step_completed", stepId: "1", result: "again" }),
    after: { activePlan: { ...running(["1"]), stepResults: { "1": "again" } } },
  },
  {
    name: "$step_completed appends a new step id",
    before: { activePlan: running(["1"]) },
    event: ev({ type: "$step_completed", stepId: "2", result: "r2" }),
    after: { activePlan: running(["1", "2"]) },
  },
  {
    name: "$plan_cleared ends the plan and its checkpoints and revisions, not other requests",
    before: {
      activePlan: running(),
      pendingCheckpoints: [{ id: 1, stepId: "1", result: "r", completed: 1, total: 2 }],
      pendingRevisions: [{ id: 1, reason: "r", remainingSteps: [] }],
      pendingPlans: [{ id: 2, plan: "Q" }],
    },
    event: ev({ type: "$plan_cleared" }),
    after: { activePlan: null, pendingCheckpoints: [], pendingRevisions: [], pendingPlans: [{ id: 2, plan: "Q" }] },
  },
  {
    name: "$sessions",
    before: {},
    event: ev({ type: "$sessions", items: [{ name: "desktop-202401010101", messageCount: 2, mtime: "2024-01-01" }] }),
    after: { sessions: [{ name: "desktop-202401010101", messageCount: 2, mtime: "2024-01-01" }] },
  },
  {
    name: "$sessions naming the session the tab continues makes it the current one",
    before: {},
    event: ev({ type: "$sessions", items: [], current: "desktop-202401010101" }),
    after: { currentSession: "desktop-202401010101" },
  },
  {
    name: "$sessions saying the tab continues no session forgets the current one",
    before: { currentSession: "desktop-1" },
    event: ev({ type: "$sessions", items: [], current: null }),
    after: { currentSession: undefined },
  },
  {
    name: "$sessions without a word on the current session leaves it",
    before: { currentSession: "desktop-1" },
    event: ev({ type: "$sessions", items: [] }),
    after: {},
  },
  {
    name: "$sessions of an agent that has not continued the session yet (outage) leaves it",
    before: { currentSession: "desktop-1", offline: true },
    event: ev({ type: "$sessions", items: [], current: null }),
    after: {},
  },
  {
    name: "$sessions during a restore leaves it",
    before: { currentSession: "desktop-1", restoringSession: "desktop-1" },
    event: ev({ type: "$sessions", items: [], current: null }),
    after: {},
  },
  {
    name: "$error ends a restore under way",
    before: { currentSession: "desktop-1", restoringSession: "desktop-1" },
    event: ev({ type: "$error", message: "session_load: no session named \"desktop-1\"" }),
    after: {
      restoringSession: undefined,
      messages: [{ kind: "error", message: "session_load: no session named \"desktop-1\"", id: ERROR_ID, recoverable: false }],
    },
  },
  {
    name: "$session_import_sources",
    before: {},
    event: ev({
      type: "$session_import_sources",
      apps: [{ source: "claude", label: "Claude", available: true, sessionCount: 3 }],
    }),
    after: { externalImportSources: [{ source: "claude", label: "Claude", available: true, sessionCount: 3 }] },
  },
  {
    name: "$session_import_result appends the outcome as a status line",
    before: {},
    event: ev({ type: "$session_import_result", imported: 3, skipped: 1, failed: 0 }),
    after: { messages: [{ kind: "status", text: "Imported 3 session(s), skipped 1, failed 0." }] },
  },
  {
    name: "$mcp_specs",
    before: {},
    event: ev({ type: "$mcp_specs", specs: [{ raw: "fs=npx fs", summary: "fs", transport: "stdio" }], bridged: true }),
    after: { mcpSpecs: [{ raw: "fs=npx fs", summary: "fs", transport: "stdio" }], mcpBridged: true },
  },
  {
    name: "$mcp_specs whose specs is not a list and without bridged",
    before: { mcpBridged: true, mcpSpecs: [{ raw: "a=", summary: "", transport: "sse" }] },
    event: ev({ type: "$mcp_specs", specs: "broken" } as unknown as IncomingEvent),
    after: { mcpSpecs: [], mcpBridged: false },
  },
  {
    name: "$skills",
    before: {},
    event: ev({
      type: "$skills",
      items: [{ name: "review", description: "", scope: "global", runAs: "inline", path: "/s" }],
    }),
    after: { skills: [{ name: "review", description: "", scope: "global", runAs: "inline", path: "/s" }] },
  },
  {
    name: "$ctx_breakdown sets both token counts",
    before: { usage: { ...zeroUsage(), totalCostUsd: 1 } },
    event: ev({ type: "$ctx_breakdown", reservedTokens: 9000, logTokens: 1200 }),
    after: { usage: { ...zeroUsage(), totalCostUsd: 1, reservedTokens: 9000, liveLogTokens: 1200 } },
  },
  {
    name: "$ctx_breakdown without a log count keeps the old one",
    before: { usage: { ...zeroUsage(), liveLogTokens: 77 } },
    event: ev({ type: "$ctx_breakdown", reservedTokens: 10 }),
    after: { usage: { ...zeroUsage(), reservedTokens: 10, liveLogTokens: 77 } },
  },
  {
    name: "$memory keeps the open entry while it is still listed",
    before: { memoryDetail: { path: "/m/a", body: "A" } },
    event: ev({
      type: "$memory",
      entries: [{ path: "/m/a", name: "a", description: "", scope: "global", kind: "user_note" }],
    }),
    after: {
      memory: [{ path: "/m/a", name: "a", description: "", scope: "global", kind: "user_note" }],
      memoryDetail: { path: "/m/a", body: "A" },
    },
  },
  {
    name: "$memory that no longer lists the open entry closes it",
    before: { memoryDetail: { path: "/m/a", body: "A" } },
    event: ev({
      type: "$memory",
      entries: [{ path: "/m/b", name: "b", description: "", scope: "project", kind: "fact" }],
    }),
    after: {
      memoryDetail: null,
      memory: [{ path: "/m/b", name: "b", description: "", scope: "project", kind: "fact" }],
    },
  },
  {
    name: "$memory_detail",
    before: {},
    event: ev({ type: "$memory_detail", detail: { path: "/m/a", body: "A" } }),
    after: { memoryDetail: { path: "/m/a", body: "A" } },
  },
  {
    name: "$jobs",
    before: {},
    event: { type: "$jobs", items: [{ id: 1, command: "sleep", running: true, startedAt: 1, exitCode: null, sessionLabel: "s" }] },
    after: { jobs: [{ id: 1, command: "sleep", running: true, startedAt: 1, exitCode: null, sessionLabel: "s" }] },
  },
  {
    name: "$balance without item list",
    before: {},
    event: ev({ type: "$balance", currency: "CNY", total: 12.5, isAvailable: true }),
    after: { balance: { currency: "CNY", total: 12.5, isAvailable: true, infos: [] } },
  },
  {
    name: "$qq_settings keeps the nine fields only",
    before: {},
    event: ev({
      type: "$qq_settings",
      sandbox: true,
      enabled: false,
      configured: true,
      runtimeState: "failed",
      lastError: "boom",
      appIdPreview: "12…",
      access: "open",
    }),
    after: {
      qq: {
        appId: undefined,
        appSecret: undefined,
        sandbox: true,
        enabled: false,
        configured: true,
        runtimeState: "failed",
        lastError: "boom",
        appIdPreview: "12…",
        access: "open",
      },
    },
  },
  {
    name: "$session_empty of a zero-byte file",
    before: {},
    event: ev({ type: "$session_empty", name: "desktop-1", sizeBytes: 0 }),
    after: {
      messages: [
        {
          kind: "error",
          id: ERROR_ID,
          recoverable: false,
          message:
            'Session "desktop-1" loaded with no messages (0 bytes). The file ~/.veldrane/sessions/desktop-1.jsonl ' +
            "exists but couldn't be parsed — start a new chat or restore from .jsonl.bak if you have one.",
        },
      ],
    },
  },
  {
    name: "$session_empty of a file with bytes but no entries",
    before: {},
    event: ev({ type: "$session_empty", name: "s", sizeBytes: 512 }),
    after: {
      messages: [
        {
          kind: "error",
          id: ERROR_ID,
          recoverable: false,
          message:
            'Session "s" loaded with no messages (512 bytes, no valid entries). The file ~/.veldrane/sessions/s.jsonl ' +
            "exists but couldn't be parsed — start a new chat or restore from .jsonl.bak if you have one.",
        },
      ],
    },
  },
  {
    name: "error settles every streaming answer and ends the turn, keeping approvals",
    before: {
      busy: true,
      activeSkill: { name: "s", runAs: "inline" },
      messages: [assistant(1, [], true), assistant(2, [], true)],
      pendingConfirms: [{ id: 1, kind: "run_command", command: "ls", prompt }],
    },
    event: ev({ type: "error", message: "loop detected", recoverable: true }),
    after: {
      busy: false,
      activeSkill: null,
      pendingConfirms: [{ id: 1, kind: "run_command", command: "ls", prompt }],
      messages: [
        assistant(1, [], false),
        assistant(2, [], false),
        { kind: "error", message: "loop detected", id: ERROR_ID, recoverable: true },
      ],
    },
  },
  {
    name: "error without recoverable is not recoverable",
    before: {},
    event: ev({ type: "error", message: "hard" }),
    after: { messages: [{ kind: "error", message: "hard", id: ERROR_ID, recoverable: false }] },
  },
  {
    name: "$error is never recoverable",
    before: { busy: true },
    event: ev({ type: "$error", message: "desktop side" }),
    after: { busy: false, messages: [{ kind: "error", message: "desktop side", id: ERROR_ID, recoverable: false }] },
  },
  {
    name: "model.turn.started opens the turn's message",
    before: { messages: [user(1)] },
    event: ev({ type: "model.turn.started", turn: 1, model: "deepseek-v4-pro" }),
    after: { model: "deepseek-v4-pro", messages: [user(1), assistant(1, [], true)] },
  },
  {
    name: "a second model.turn.started of the turn only updates the model",
    before: { model: "a", messages: [assistant(1, [{ kind: "text", text: "x" }], false)] },
    event: ev({ type: "model.turn.started", turn: 1, model: "b" }),
    after: { model: "b", messages: [assistant(1, [{ kind: "text", text: "x" }], false)] },
  },
  {
    name: "model.delta content extends the last text segment",
    before: { messages: [assistant(1, [{ kind: "text", text: "Hel" }])] },
    event: ev({ type: "model.delta", turn: 1, channel: "content", text: "lo" }),
    after: { messages: [assistant(1, [{ kind: "text", text: "Hello" }])] },
  },
  {
    name: "model.delta reasoning after text starts a reasoning segment",
    before: { messages: [assistant(1, [{ kind: "text", text: "a" }])] },
    event: ev({ type: "model.delta", turn: 1, channel: "reasoning", text: "hm" }),
    after: { messages: [assistant(1, [{ kind: "text", text: "a" }, { kind: "reasoning", text: "hm" }])] },
  },
  {
    name: "model.delta after a tool call starts a new text segment",
    before: { messages: [assistant(1, [{ kind: "text", text: "a" }, tool("c1")])] },
    event: ev({ type: "model.delta", turn: 1, channel: "content", text: "b" }),
    after: { messages: [assistant(1, [{ kind: "text", text: "a" }, tool("c1"), { kind: "text", text: "b" }])] },
  },
  {
    name: "model.final settles the turn's message but not the busy flag",
    before: { busy: true, messages: [assistant(1, [], true), assistant(2, [], true)] },
    event: ev({ type: "model.final", turn: 1 }),
    after: { busy: true, messages: [assistant(1, [], false), assistant(2, [], true)] },
  },
  {
    name: "tool.preparing appends a tool segment with empty arguments",
    before: { messages: [assistant(1, [{ kind: "text", text: "a" }])] },
    event: ev({ type: "tool.preparing", turn: 1, callId: "c1", name: "edit_file" }),
    after: {
      messages: [assistant(1, [{ kind: "text", text: "a" }, { kind: "tool", callId: "c1", name: "edit_file", args: "", startedAt: NOW }])],
    },
  },
  {
    name: "tool.preparing after tool.intent of the same call adds nothing",
    before: { messages: [assistant(1, [tool("c1", "read_file", { args: "{}" })])] },
    event: ev({ type: "tool.preparing", turn: 1, callId: "c1", name: "read_file" }),
    after: { messages: [assistant(1, [tool("c1", "read_file", { args: "{}" })])] },
  },
  {
    name: "tool.intent replaces the arguments and keeps the start time",
    before: { messages: [assistant(1, [tool("c1", "edit_file", { args: "" })])] },
    event: ev({ type: "tool.intent", turn: 1, callId: "c1", name: "edit_file", args: '{"path":"a.ts"}' }),
    after: {
      messages: [assistant(1, [tool("c1", "edit_file", { args: '{"path":"a.ts"}' })])],
      sessionFiles: [{ path: "a.ts", status: "m" }],
    },
  },
  {
    name: "tool.intent without preparing appends the call",
    before: { messages: [assistant(2)] },
    event: ev({ type: "tool.intent", turn: 2, callId: "c9", name: "run_command", args: '{"command":"ls"}' }),
    after: {
      messages: [assistant(2, [{ kind: "tool", callId: "c9", name: "run_command", args: '{"command":"ls"}', startedAt: NOW }])],
      sessionFiles: [],
    },
  },
  {
    name: "tool.intent for a turn without a message still records its files",
    before: { sessionFiles: [{ path: "a.ts", status: "c" }] },
    event: ev({ type: "tool.intent", turn: 5, callId: "c1", name: "write_file", args: '{"path":"b.ts","content":""}' }),
    after: {
      messages: [],
      sessionFiles: [
        { path: "a.ts", status: "c" },
        { path: "b.ts", status: "m" },
      ],
    },
  },
  {
    name: "tool.result completes a call of an earlier turn with its duration",
    before: { messages: [assistant(1, [tool("c1", "read_file", { startedAt: NOW - 250 })], false), assistant(2)] },
    event: ev({ type: "tool.result", callId: "c1", output: "contents", ok: true }),
    after: {
      messages: [
        assistant(1, [tool("c1", "read_file", { startedAt: NOW - 250, result: "contents", ok: true, durationMs: 250 })], false),
        assistant(2),
      ],
    },
  },
  {
    name: "$retry_result hands the text over with a new nonce",
    before: { retryText: "same", retryNonce: 1 },
    event: ev({ type: "$retry_result", text: "same" }),
    after: { retryText: "same", retryNonce: 2 },
  },
  {
    name: "$btw_result ends the side question with a status line",
    before: { busy: true },
    event: ev({ type: "$btw_result", answer: "42" }),
    after: { busy: false, messages: [{ kind: "status", text: "≫ btw\n42" }] },
  },
  {
    name: "warning of high severity is shown",
    before: {},
    event: ev({ type: "warning", id: 9, text: "careful", severity: "high" }),
    after: { messages: [{ kind: "warning", id: "w-9", text: "careful", severity: "high" }] },
  },
];

describe("applyIncoming: the effect of each event", () => {
  it.each(cases)("$name", ({ before, event, after }) => {
    const next = applyIncoming(stateWith(before), event);
    // The whole state: a side effect on a field the row does not name fails too.
    expect(next).toEqual({ ...stateWith(before), ...after });
  });

  it("the incoming action hands its event to applyIncoming", () => {
    const next = reduce(stateWith(), { t: "incoming", event: ev({ type: "$ready" }) });
    expect(next.ready).toBe(true);
  });

  // Events that refer to nothing, or that this interface does not act on,
  // hand back the same state object.
  it.each<[string, Partial<State>, IncomingEvent]>([
    ["a delta for a turn without a message", { messages: [assistant(1)] }, ev({ type: "model.delta", turn: 2, channel: "content", text: "x" })],
    ["a delta on an unknown channel", { messages: [assistant(1)] }, ev({ type: "model.delta", turn: 1, channel: "tool", text: "x" })],
    ["an empty delta joining its segment", { messages: [assistant(1, [{ kind: "text", text: "a" }])] }, ev({ type: "model.delta", turn: 1, channel: "content", text: "" })],
    ["a tool.result for an unknown call", { messages: [assistant(1, [tool("c1")])] }, ev({ type: "tool.result", callId: "zz", output: "", ok: true })],
    ["tool.preparing for a turn without a message", {}, ev({ type: "tool.preparing", turn: 1, callId: "c", name: "x" })],
    ["$step_completed with no plan", {}, ev({ type: "$step_completed", stepId: "1", result: "r" })],
    ["a warning of low severity", {}, ev({ type: "warning", id: 1, text: "meh", severity: "low" })],
    ["status", {}, ev({ type: "status" })],
    ["an unknown event type", {}, ev({ type: "$brand_new" } as unknown as IncomingEvent)],
  ])("%s changes nothing", (_name, before, event) => {
    const state = stateWith(before);
    expect(applyIncoming(state, event)).toBe(state);
  });

  it("follows the current language for the import result", () => {
    const next = applyIncoming(stateWith(), ev({ type: "$session_import_result", imported: 1, skipped: 0, failed: 2 }));
    expect(next.messages[0]).toEqual({ kind: "status", text: "Imported 1 session(s), skipped 0, failed 2." });
  });
});

describe("usage of a model call", () => {
  const final = (usage: object | undefined, costUsd?: number) =>
    ev({ type: "model.final", turn: 1, usage, costUsd } as IncomingEvent);

  it.each<[string, object | undefined, Partial<State["usage"]>]>([
    [
      "prompt tokens given, misses derived",
      { prompt_tokens: 100, prompt_cache_hit_tokens: 30, completion_tokens: 7 },
      { totalPromptTokens: 100, cacheHitTokens: 30, cacheMissTokens: 70, totalCompletionTokens: 7, lastCallCacheHit: 30, lastCallCacheMiss: 70 },
    ],
    [
      "prompt tokens from hits and misses",
      { prompt_cache_hit_tokens: 40, prompt_cache_miss_tokens: 10 },
      { totalPromptTokens: 50, cacheHitTokens: 40, cacheMissTokens: 10, lastCallCacheHit: 40, lastCallCacheMiss: 10 },
    ],
    [
      "hits above the prompt never give negative misses",
      { prompt_tokens: 10, prompt_cache_hit_tokens: 30 },
      { totalPromptTokens: 10, cacheHitTokens: 30, cacheMissTokens: 0 },
    ],
    [
      "a call without usage leaves the last-call figures as they were",
      undefined,
      { totalPromptTokens: 0, lastCallCacheHit: 5, lastCallCacheMiss: 6 },
    ],
    [
      "a call with only completion tokens is not a reported call",
      { completion_tokens: 3 },
      { totalCompletionTokens: 3, lastCallCacheHit: 5, lastCallCacheMiss: 6 },
    ],
  ])("%s", (_name, usage, expected) => {
    const before = stateWith({ usage: { ...zeroUsage(), lastCallCacheHit: 5, lastCallCacheMiss: 6, reservedTokens: 900 } });
    const next = applyIncoming(before, final(usage, 0.25));
    expect(next.usage).toMatchObject({ ...expected, totalCostUsd: 0.25, reservedTokens: 900 });
  });

  it("adds up over several calls", () => {
    let s = stateWith();
    s = applyIncoming(s, final({ prompt_tokens: 100, prompt_cache_hit_tokens: 60 }, 0.1));
    s = applyIncoming(s, final({ prompt_tokens: 50, prompt_cache_miss_tokens: 50 }, 0.2));
    expect(s.usage).toMatchObject({
      totalPromptTokens: 150,
      cacheHitTokens: 60,
      cacheMissTokens: 90,
      lastCallCacheHit: 0,
      lastCallCacheMiss: 50,
    });
    expect(s.usage.totalCostUsd).toBeCloseTo(0.3);
  });
});

describe("$settings", () => {
  const convo: Partial<State> = {
    busy: true,
    currentSession: "desktop-1",
    queuedSends: ["later"],
    activeSkill: { name: "s", runAs: "inline" },
    messages: [user(1), assistant(1, [], false)],
    pendingConfirms: [{ id: 1, kind: "run_command", command: "ls", prompt }],
    sessionFiles: [{ path: "a", status: "m" }],
    activePlan: running(),
    usage: { ...zeroUsage(), totalCostUsd: 1 },
    retryNonce: 3,
  };

  it("the first settings of a tab clear nothing", () => {
    const next = applyIncoming(stateWith(convo), ev({ type: "$settings", ...settings() }));
    expect(next.messages).toBe(convo.messages);
    expect(next.settings).toEqual(settings());
  });

  it("settings with an unchanged workspace keep the conversation", () => {
    const before = stateWith({ ...convo, settings: settings({ model: "old" }) });
    const next = applyIncoming(before, ev({ type: "$settings", ...settings({ model: "new" }) }));
    expect(next.messages).toBe(before.messages);
    expect(next.busy).toBe(true);
    expect(next.settings?.model).toBe("new");
  });

  it("a changed workspace empties the conversation but keeps the session name, skill and queue", () => {
    const before = stateWith({ ...convo, settings: settings() });
    const next = applyIncoming(before, ev({ type: "$settings", ...settings({ workspaceDir: "/w/b" }) }));
    expect(pick(next, ["busy", "messages", "pendingConfirms", "sessionFiles", "activePlan", "usage", "retryNonce"])).toEqual({
      busy: false,
      messages: [],
      pendingConfirms: [],
      sessionFiles: [],
      activePlan: null,
      usage: zeroUsage(),
      retryNonce: 0,
    });
    expect(pick(next, ["currentSession", "activeSkill", "queuedSends"])).toEqual({
      currentSession: "desktop-1",
      activeSkill: { name: "s", runAs: "inline" },
      queuedSends: ["later"],
    });
  });

  it("replaces the whole record: a field the event leaves out is gone, and tab fields are not kept", () => {
    const before = stateWith({ settings: settings({ editor: "code", apiKeyPrefix: "sk-1" }) });
    const next = applyIncoming(before, ev({ type: "$settings", ...settings() }));
    expect(next.settings).toEqual(settings());
    expect(next.settings).not.toHaveProperty("editor");
    expect(next.settings).not.toHaveProperty("type");
    expect(next.settings).not.toHaveProperty("tabId");
  });
});

describe("$session_loaded", () => {
  const loaded = ev({
    type: "$session_loaded",
    name: "desktop-202401020304",
    messages: [
      { kind: "assistant", turn: 9, segments: [{ kind: "text", text: "summary" }] },
      { kind: "user", text: "first" },
      { kind: "user", text: "second" },
      {
        kind: "assistant",
        turn: 1,
        segments: [
          { kind: "reasoning", text: "think" },
          { kind: "tool", callId: "a", name: "read_file", args: '{"path":"x.ts"}', result: "…", ok: true },
          { kind: "tool", callId: "b", name: "edit_file", args: '{"path":"x.ts"}', result: "edited", ok: false },
        ],
      },
    ],
    carryover: { totalCostUsd: 0.5, cacheHitTokens: 100, cacheMissTokens: 40 },
  });

  it("rebuilds conversation, files and totals, numbering users by position", () => {
    const before = stateWith({
      busy: true,
      queuedSends: ["q"],
      retryNonce: 2,
      activePlan: running(),
      pendingPlans: [{ id: 1, plan: "P" }],
      sessionFiles: [{ path: "old", status: "c" }],
      usage: { ...zeroUsage(), reservedTokens: 800, liveLogTokens: 20 },
    });
    const next = applyIncoming(before, loaded);
    expect(next.messages).toEqual([
      assistant(9, [{ kind: "text", text: "summary" }], false),
      { kind: "user", text: "first", clientId: "c-loaded-1", turn: 2 },
      { kind: "user", text: "second", clientId: "c-loaded-2", turn: 3 },
      assistant(
        1,
        [
          { kind: "reasoning", text: "think" },
          { kind: "tool", callId: "a", name: "read_file", args: '{"path":"x.ts"}', result: "…", ok: true, startedAt: 0, durationMs: 0 },
          { kind: "tool", callId: "b", name: "edit_file", args: '{"path":"x.ts"}', result: "edited", ok: false, startedAt: 0, durationMs: 0 },
        ],
        false,
      ),
    ]);
    expect(next.sessionFiles).toEqual([{ path: "x.ts", status: "m" }]);
    expect(pick(next, ["busy", "currentSession", "queuedSends", "retryNonce", "activePlan", "pendingPlans"])).toEqual({
      busy: false,
      currentSession: "desktop-202401020304",
      queuedSends: [],
      retryNonce: 0,
      activePlan: null,
      pendingPlans: [],
    });
    expect(next.usage).toEqual({
      ...zeroUsage(),
      totalCostUsd: 0.5,
      totalPromptTokens: 140,
      cacheHitTokens: 100,
      cacheMissTokens: 40,
      totalCompletionTokens: 0,
    });
  });

  it("of the session a restarted agent was asked to continue keeps the screen, the queue and the totals", () => {
    const before = stateWith({
      busy: true,
      currentSession: "desktop-202401020304",
      restoringSession: "desktop-202401020304",
      queuedSends: ["q"],
      messages: [user(1), assistant(1, [{ kind: "text", text: "on screen" }], false)],
      usage: { ...zeroUsage(), totalCostUsd: 0.7 },
    });
    expect(applyIncoming(before, loaded)).toEqual({ ...before, restoringSession: undefined });
  });

  it("of another session than the one being restored loads it and ends the restore", () => {
    const before = stateWith({ restoringSession: "desktop-other", messages: [user(1)] });
    const next = applyIncoming(before, loaded);
    expect(next.restoringSession).toBeUndefined();
    expect(next.currentSession).toBe("desktop-202401020304");
    expect(next.messages).toHaveLength(4);
  });

  it("a loaded conversation continues with the next turn after its highest one", () => {
    const next = reduce(applyIncoming(stateWith(), loaded), { t: "send_user", text: "go on", clientId: "c-1" });
    expect(next.messages.at(-1)).toMatchObject({ turn: 10 });
  });
});
