import { describe, expect, it } from "vitest";
import { reduce } from "./reduce";
import { assistant, prompt, settings, stateWith, steps, tool, user } from "../test-support/state-fixtures";
import type { Action, State } from "./types";
import { zeroUsage } from "./zero-usage";

const ERROR_ID = expect.stringMatching(/^err-[0-9a-z]+-\d+$/);

const confirm = (id: number) => ({ id, kind: "run_command" as const, command: `cmd ${id}`, prompt });
const choice = (id: number) => ({ id, question: "which?", options: [{ id: "a", title: "A" }], allowCustom: false });
const checkpoint = (id: number) => ({ id, stepId: "s1", result: "ok", completed: 1, total: 2 });
const pathAccess = (id: number) => ({
  id,
  path: "/etc/hosts",
  intent: "read" as const,
  toolName: "read_file",
  sandboxRoot: "/w",
  allowPrefix: "/etc",
  prompt,
});
const runningPlan = (done: string[]) => ({
  plan: "P",
  steps: steps("1", "2", "3", "4"),
  completedStepIds: done,
  stepResults: Object.fromEntries(done.map((id) => [id, `r${id}`])),
});

interface Case {
  name: string;
  before: Partial<State>;
  action: Action;
  after: Partial<State>;
}

const cases: Case[] = [
  {
    name: "send_user appends a user message with the next turn and goes busy",
    before: { messages: [user(1), assistant(1, [], false), { kind: "status", text: "s" }] },
    action: { t: "send_user", text: "hi", clientId: "c-5" },
    after: {
      busy: true,
      messages: [
        user(1),
        assistant(1, [], false),
        { kind: "status", text: "s" },
        { kind: "user", text: "hi", clientId: "c-5", turn: 2 },
      ],
    },
  },
  {
    name: "start_skill shows the invocation with its arguments",
    before: {},
    action: { t: "start_skill", skill: { name: "review", runAs: "subagent" }, args: "src/a.ts", clientId: "skill-1-x" },
    after: {
      busy: true,
      activeSkill: { name: "review", runAs: "subagent" },
      messages: [
        {
          kind: "user",
          text: "/review src/a.ts",
          clientId: "skill-1-x",
          turn: 1,
          skill: { name: "review", runAs: "subagent" },
        },
      ],
    },
  },
  {
    name: "start_skill with empty arguments shows the bare name",
    before: {},
    action: { t: "start_skill", skill: { name: "lint", runAs: "inline" }, args: "", clientId: "k" },
    after: {
      busy: true,
      activeSkill: { name: "lint", runAs: "inline" },
      messages: [{ kind: "user", text: "/lint", clientId: "k", turn: 1, skill: { name: "lint", runAs: "inline" } }],
    },
  },
  {
    name: "rpc_exit marks the interrupted answer, cancels the approvals, keeps the queue and shows the exit code",
    before: {
      ready: true,
      busy: true,
      activeSkill: { name: "x", runAs: "inline" },
      queuedSends: ["later"],
      pendingConfirms: [confirm(1)],
      pendingPathAccess: [{ ...pathAccess(2), intent: "write" }],
      pendingPlans: [{ id: 3, plan: "Refactor\nthen test" }],
      pendingChoices: [choice(4)],
      pendingCheckpoints: [{ ...checkpoint(5), title: "Step one" }],
      pendingRevisions: [{ id: 6, reason: "new facts", remainingSteps: [] }],
      restoringSession: "desktop-1",
      messages: [user(1, "explain"), assistant(1, [{ kind: "text", text: "part" }], true)],
    },
    action: { t: "rpc_exit", code: 3 },
    after: {
      ready: false,
      busy: false,
      offline: true,
      activeSkill: null,
      queuedSends: ["later"],
      pendingConfirms: [],
      pendingPathAccess: [],
      pendingPlans: [],
      pendingChoices: [],
      pendingCheckpoints: [],
      pendingRevisions: [],
      restoringSession: undefined,
      messages: [
        user(1, "explain"),
        assistant(1, [{ kind: "text", text: "part" }], false),
        {
          kind: "interrupted",
          id: ERROR_ID,
          text: "explain",
          cause: "exit",
          cancelled: [
            { kind: "plan", detail: "Refactor" },
            { kind: "checkpoint", detail: "Step one" },
            { kind: "revision", detail: "new facts" },
            { kind: "command", detail: "cmd 1" },
            { kind: "write", detail: "/etc/hosts" },
            { kind: "choice", detail: "which?" },
          ],
        },
        { kind: "error", message: "veldrane exited (code 3)", id: ERROR_ID, recoverable: false },
      ],
    },
  },
  {
    name: "rpc_exit of an idle tab marks nothing and shows the exit without a code as a question mark",
    before: { ready: true, messages: [user(1), assistant(1, [], false)] },
    action: { t: "rpc_exit", code: null },
    after: {
      ready: false,
      offline: true,
      messages: [
        user(1),
        assistant(1, [], false),
        { kind: "error", message: "veldrane exited (code ?)", id: ERROR_ID, recoverable: false },
      ],
    },
  },
  {
    name: "rpc_exit during the same outage adds nothing but ends a restore under way",
    before: { offline: true, restoringSession: "desktop-1", queuedSends: ["q"], messages: [user(1)] },
    action: { t: "rpc_exit", code: 1 },
    after: { restoringSession: undefined },
  },
  {
    name: "agent_stopped marks a running turn as interrupted by a restart, without an exit error",
    before: { ready: true, busy: true, messages: [user(1, "/btw why")] },
    action: { t: "agent_stopped" },
    after: {
      ready: false,
      busy: false,
      offline: true,
      messages: [user(1, "/btw why"), { kind: "interrupted", id: ERROR_ID, text: "/btw why", cause: "restart", cancelled: [] }],
    },
  },
  {
    name: "restore_session names the session whose next load keeps the screen",
    before: { currentSession: "desktop-1" },
    action: { t: "restore_session", name: "desktop-1" },
    after: { restoringSession: "desktop-1" },
  },
  {
    name: "retry_interrupted marks the notice as retried",
    before: { messages: [{ kind: "interrupted", id: "e1", text: "q", cause: "exit", cancelled: [] }] },
    action: { t: "retry_interrupted", id: "e1" },
    after: { messages: [{ kind: "interrupted", id: "e1", text: "q", cause: "exit", cancelled: [], retried: true }] },
  },
  {
    name: "clear empties the conversation but keeps readiness, settings, lists, model and retry text",
    before: {
      ready: true,
      busy: true,
      model: "m1",
      currentSession: "desktop-1",
      messages: [user(1)],
      pendingConfirms: [confirm(1)],
      pendingPlans: [{ id: 2, plan: "P" }],
      activePlan: runningPlan([]),
      usage: { ...zeroUsage(), totalCostUsd: 2 },
      sessionFiles: [{ path: "a", status: "c" }],
      queuedSends: ["q"],
      activeSkill: { name: "s", runAs: "inline" },
      retryText: "again",
      retryNonce: 4,
      settings: settings(),
      sessions: [{ name: "desktop-1", messageCount: 1, mtime: "2024-01-01" }],
    },
    action: { t: "clear" },
    after: {
      ready: true,
      busy: false,
      model: "m1",
      currentSession: undefined,
      messages: [],
      pendingConfirms: [],
      pendingPlans: [],
      activePlan: null,
      usage: zeroUsage(),
      sessionFiles: [],
      queuedSends: [],
      activeSkill: null,
      retryText: "again",
      retryNonce: 0,
      settings: settings(),
      sessions: [{ name: "desktop-1", messageCount: 1, mtime: "2024-01-01" }],
    },
  },
  {
    name: "resolve_confirm removes only that request",
    before: { pendingConfirms: [confirm(1), confirm(2)] },
    action: { t: "resolve_confirm", id: 1 },
    after: { pendingConfirms: [confirm(2)] },
  },
  {
    name: "resolve_path_access removes only that request",
    before: { pendingPathAccess: [pathAccess(1), pathAccess(2)] },
    action: { t: "resolve_path_access", id: 2 },
    after: { pendingPathAccess: [pathAccess(1)] },
  },
  {
    name: "resolve_choice removes only that request",
    before: { pendingChoices: [choice(7)] },
    action: { t: "resolve_choice", id: 7 },
    after: { pendingChoices: [] },
  },
  {
    name: "resolve_checkpoint removes only that request",
    before: { pendingCheckpoints: [checkpoint(1), checkpoint(2)] },
    action: { t: "resolve_checkpoint", id: 1, verdict: { type: "continue" } },
    after: { pendingCheckpoints: [checkpoint(2)] },
  },
  {
    name: "resolve_plan approve starts the plan, replacing a running one",
    before: { pendingPlans: [{ id: 1, plan: "P1", summary: "S", steps: steps("a") }], activePlan: runningPlan(["1"]) },
    action: { t: "resolve_plan", id: 1, verdict: { type: "approve" } },
    after: {
      pendingPlans: [],
      activePlan: { plan: "P1", summary: "S", steps: steps("a"), completedStepIds: [], stepResults: {} },
    },
  },
  {
    name: "resolve_plan approve of a plan without steps starts it with none",
    before: { pendingPlans: [{ id: 1, plan: "P1" }] },
    action: { t: "resolve_plan", id: 1, verdict: { type: "approve" } },
    after: { pendingPlans: [], activePlan: { plan: "P1", summary: undefined, steps: [], completedStepIds: [], stepResults: {} } },
  },
  {
    name: "resolve_plan refine drops the request without starting it",
    before: { pendingPlans: [{ id: 1, plan: "P1" }] },
    action: { t: "resolve_plan", id: 1, verdict: { type: "refine" } },
    after: { pendingPlans: [], activePlan: null },
  },
  {
    name: "resolve_plan for an id no longer pending starts no plan",
    before: { pendingPlans: [{ id: 1, plan: "P1" }] },
    action: { t: "resolve_plan", id: 9, verdict: { type: "approve" } },
    after: { pendingPlans: [{ id: 1, plan: "P1" }], activePlan: null },
  },
  {
    name: "resolve_revision accepted after two of four steps keeps those two in plan order, then the proposal",
    before: {
      activePlan: runningPlan(["2", "1"]),
      pendingRevisions: [{ id: 5, reason: "r", remainingSteps: steps("x", "y") }],
    },
    action: { t: "resolve_revision", id: 5, verdict: { type: "accepted" } },
    after: {
      pendingRevisions: [],
      activePlan: {
        plan: "P",
        steps: [...steps("1", "2"), ...steps("x", "y")],
        completedStepIds: ["2", "1"],
        stepResults: { "1": "r1", "2": "r2" },
      },
    },
  },
  {
    name: "resolve_revision rejected keeps the plan as it was",
    before: { activePlan: runningPlan(["1"]), pendingRevisions: [{ id: 5, reason: "r", remainingSteps: steps("x") }] },
    action: { t: "resolve_revision", id: 5, verdict: { type: "rejected" } },
    after: { pendingRevisions: [], activePlan: runningPlan(["1"]) },
  },
  {
    name: "resolve_revision accepted with no running plan only drops the request",
    before: { pendingRevisions: [{ id: 5, reason: "r", remainingSteps: steps("x") }] },
    action: { t: "resolve_revision", id: 5, verdict: { type: "accepted" } },
    after: { pendingRevisions: [], activePlan: null },
  },
  {
    name: "dismiss_plan ends the running plan",
    before: { activePlan: runningPlan([]) },
    action: { t: "dismiss_plan" },
    after: { activePlan: null },
  },
  {
    name: "dismiss_error removes only the error with that id",
    before: {
      messages: [
        { kind: "error", message: "a", id: "err-1" },
        { kind: "warning", id: "err-2", text: "w", severity: "high" },
        { kind: "error", message: "b", id: "err-2" },
      ],
    },
    action: { t: "dismiss_error", id: "err-2" },
    after: {
      messages: [
        { kind: "error", message: "a", id: "err-1" },
        { kind: "warning", id: "err-2", text: "w", severity: "high" },
      ],
    },
  },
  {
    name: "mention_results is stored",
    before: {},
    action: { t: "mention_results", results: { nonce: 3, query: "sr", results: ["src/"] } },
    after: { mentionResults: { nonce: 3, query: "sr", results: ["src/"] } },
  },
  {
    name: "mention_preview is stored",
    before: {},
    action: { t: "mention_preview", preview: { nonce: 3, path: "a", head: "x", totalLines: 9 } },
    after: { mentionPreview: { nonce: 3, path: "a", head: "x", totalLines: 9 } },
  },
  {
    name: "enqueue_send appends to the queue",
    before: { queuedSends: ["a"] },
    action: { t: "enqueue_send", text: "b" },
    after: { queuedSends: ["a", "b"] },
  },
  {
    name: "dequeue_send removes the entry at the index",
    before: { queuedSends: ["a", "b", "c"] },
    action: { t: "dequeue_send", index: 1 },
    after: { queuedSends: ["a", "c"] },
  },
  {
    name: "shift_queued_send removes the first entry",
    before: { queuedSends: ["a", "b"] },
    action: { t: "shift_queued_send" },
    after: { queuedSends: ["b"] },
  },
  {
    name: "settings_patch merges the patch without keys, a null endpoint removing the shown one",
    before: { settings: settings({ webSearchEndpoint: "http://s", model: "m1" }) },
    action: {
      t: "settings_patch",
      patch: { model: "m2", budgetUsd: null, webSearchEndpoint: null, tavilyApiKey: "tv-secret", braveApiKey: null },
    },
    after: { settings: settings({ model: "m2", budgetUsd: null }) },
  },
  {
    name: "push_status appends a status line",
    before: { messages: [user(1)] },
    action: { t: "push_status", text: "Usage: /btw <question>" },
    after: { messages: [user(1), { kind: "status", text: "Usage: /btw <question>" }] },
  },
];

describe("reduce: the effect of each action", () => {
  it.each(cases)("$name", ({ before, action, after }) => {
    const next = reduce(stateWith(before), action);
    // The whole state: a side effect on a field the row does not name fails too.
    expect(next).toEqual({ ...stateWith(before), ...after });
  });

  it("settings_patch keeps the absent endpoint absent rather than undefined-valued", () => {
    const next = reduce(stateWith({ settings: settings({ webSearchEndpoint: "http://s" }) }), {
      t: "settings_patch",
      patch: { webSearchEndpoint: null },
    });
    expect(next.settings).not.toHaveProperty("webSearchEndpoint");
    expect(next.settings).not.toHaveProperty("tavilyApiKey");
  });

  // Actions that refer to something missing must hand back the very same
  // state, so no view redraws for nothing.
  it.each<[string, Partial<State>, Action]>([
    ["settings_patch before any settings", {}, { t: "settings_patch", patch: { model: "x" } }],
    ["dequeue_send out of range", { queuedSends: ["a"] }, { t: "dequeue_send", index: 1 }],
    ["dequeue_send with a negative index", { queuedSends: ["a"] }, { t: "dequeue_send", index: -1 }],
    ["shift_queued_send on an empty queue", {}, { t: "shift_queued_send" }],
    ["resolve_confirm of an unknown id", { pendingConfirms: [confirm(1)] }, { t: "resolve_confirm", id: 2 }],
    ["dismiss_error of an unknown id", { messages: [{ kind: "error", message: "a", id: "e1" }] }, { t: "dismiss_error", id: "e2" }],
    ["resolve_revision of an unknown id", { activePlan: runningPlan([]) }, { t: "resolve_revision", id: 1, verdict: { type: "accepted" } }],
    ["agent_stopped while the tab is already offline", { offline: true, messages: [user(1)] }, { t: "agent_stopped" }],
    ["retry_interrupted of a notice already retried", { messages: [{ kind: "interrupted", id: "e1", text: "q", cause: "exit", cancelled: [], retried: true }] }, { t: "retry_interrupted", id: "e1" }],
  ])("%s changes nothing", (_name, before, action) => {
    const state = stateWith(before);
    expect(reduce(state, action)).toBe(state);
  });

  it("gives two errors distinct, growing ids", () => {
    const a = reduce(stateWith(), { t: "rpc_exit", code: 1 });
    const b = reduce(a, { t: "incoming", event: { type: "$session_empty", tabId: "t1", name: "s", sizeBytes: 0 } });
    const [e1, e2] = b.messages.map((m) => (m.kind === "error" ? m.id : ""));
    expect(e1).not.toBe(e2);
    expect(Number(e2.split("-")[2])).toBeGreaterThan(Number(e1.split("-")[2]));
  });

  it("keeps untouched messages and lists by identity", () => {
    const first = user(1);
    const answer = assistant(1, [tool("c1")], false);
    const state = stateWith({ messages: [first, answer], pendingConfirms: [confirm(1)], sessionFiles: [] });
    const next = reduce(state, { t: "send_user", text: "again", clientId: "c-2" });
    expect(next.messages[0]).toBe(first);
    expect(next.messages[1]).toBe(answer);
    expect(next.pendingConfirms).toBe(state.pendingConfirms);
    expect(next.sessionFiles).toBe(state.sessionFiles);
    expect(next.usage).toBe(state.usage);
    // The input is never changed.
    expect(state.messages).toHaveLength(2);
  });
});
