import { act, renderHook } from "@testing-library/react";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { setLang } from "../i18n";
import type { PermissionRequestMark } from "./notifications";
import type { IncomingEvent, SettingsFields, SkillInfo } from "../protocol";
import type { ActionSink } from "../root/dispatch-registry";
import type { TabMeta } from "../root/state";
import type { Action } from "../state";
import { STALL_LIMIT_KEY } from "./stall-limit";
import { flushPromises, installRuntimeTestHost, type RuntimeTestHost } from "../test-support/runtime-host";
import { windowSurfaces } from "../ui/common/surface-stack";
import type { TabControllerDeps } from "./controller";
import type { TabOperations } from "./operations";
import { useTabRuntime, type TabRuntimeInputs } from "./use-tab-runtime";

let host: RuntimeTestHost;
let mark: PermissionRequestMark;

beforeAll(() => setLang("en"));
beforeEach(() => {
  host = installRuntimeTestHost();
  mark = { requested: false };
  vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const SETTINGS: SettingsFields = {
  reasoningEffort: "high",
  editMode: "review",
  budgetUsd: null,
  workspaceDir: "/w/app",
  recentWorkspaces: [],
  model: "deepseek-v4-flash",
  version: "1.0.0",
};
const REVIEW_PR: SkillInfo = { name: "review-pr", description: "", scope: "project", runAs: "subagent", path: "/s" };

function mount(
  tabId = "t1",
  focused = true,
  tabs: TabMeta[] = [{ id: tabId, workspaceDir: "/w/app" }],
  deps: TabControllerDeps = {},
) {
  let sink: ActionSink | null = null;
  const props: TabRuntimeInputs = {
    tabId,
    focused,
    registerDispatch: (_id, s) => {
      sink = s;
    },
    onNewTab: vi.fn(),
    onCloseTab: vi.fn(),
    closeTab: vi.fn(),
    canCloseTab: tabs.length > 1,
    tabs,
    focusedTabId: focused ? tabId : "",
    setFocusedTabId: vi.fn(),
  };
  const view = renderHook((p: TabRuntimeInputs) => useTabRuntime(p, { permissionMark: mark, ...deps }), { initialProps: props });
  const emit = (event: Record<string, unknown>) =>
    act(() => sink!({ t: "incoming", event: { tabId, ...event } as IncomingEvent }));
  const deliver = (action: Action) => act(() => sink!(action));
  const rt = () => view.result.current;
  const ops = (): TabOperations => view.result.current.ops;
  return {
    view,
    rt,
    ops,
    emit,
    deliver,
    props,
    rerender: (patch: Partial<TabRuntimeInputs>) => view.rerender({ ...props, ...patch }),
  };
}

/** A tab that is ready, has its settings and one skill, and has sent nothing yet. */
function mountReady(tabId = "t1") {
  const tab = mount(tabId);
  tab.emit({ type: "$settings", ...SETTINGS });
  tab.emit({ type: "$skills", items: [REVIEW_PR] });
  tab.emit({ type: "$ready" });
  host.lines.length = 0;
  return tab;
}

const parsed = () => host.lines.map((l) => JSON.parse(l) as Record<string, unknown>);
const sentOf = (cmd: string) => parsed().filter((c) => c.cmd === cmd);
const userInputs = () => sentOf("user_input").map((c) => c.text);

describe("operations send exactly these lines", () => {
  it.each<[string, (ops: TabOperations) => void, string]>([
    ["abort", (o) => o.abort(), '{"tabId":"t1","cmd":"abort"}'],
    ["new chat", (o) => o.newChat(), '{"tabId":"t1","cmd":"new_chat"}'],
    ["compact", (o) => o.compact(), '{"tabId":"t1","cmd":"compact_history"}'],
    ["retry", (o) => o.retry(), '{"tabId":"t1","cmd":"retry"}'],
    [
      "always allow a command",
      (o) => o.answerConfirm(3, { type: "always_allow", prefix: "npm test" }),
      '{"tabId":"t1","cmd":"confirm_response","id":3,"response":{"type":"always_allow","prefix":"npm test"}}',
    ],
    ["deny a path", (o) => o.answerPathAccess(4, { type: "deny" }), '{"tabId":"t1","cmd":"confirm_response","id":4,"response":{"type":"deny"}}'],
    ["pick a choice", (o) => o.answerChoice(5, { type: "pick", optionId: "b" }), '{"tabId":"t1","cmd":"choice_response","id":5,"response":{"type":"pick","optionId":"b"}}'],
    ["approve a plan", (o) => o.answerPlan(6, { type: "approve" }), '{"tabId":"t1","cmd":"plan_response","id":6,"response":{"type":"approve"}}'],
    ["continue a checkpoint", (o) => o.answerCheckpoint(7, { type: "continue" }), '{"tabId":"t1","cmd":"checkpoint_response","id":7,"response":{"type":"continue"}}'],
    ["reject a revision", (o) => o.answerRevision(8, { type: "rejected" }), '{"tabId":"t1","cmd":"revision_response","id":8,"response":{"type":"rejected"}}'],
    ["save settings", (o) => o.saveSettings({ budgetUsd: null, webSearchEndpoint: null }), '{"tabId":"t1","cmd":"settings_save","budgetUsd":null,"webSearchEndpoint":null}'],
    ["set the model", (o) => o.setModel("deepseek-v4-pro"), '{"tabId":"t1","cmd":"settings_save","model":"deepseek-v4-pro"}'],
    ["set the effort", (o) => o.setEffort("low"), '{"tabId":"t1","cmd":"settings_save","reasoningEffort":"low"}'],
    ["set the edit mode", (o) => o.setEditMode("auto"), '{"tabId":"t1","cmd":"settings_save","editMode":"auto"}'],
    ["save the API key", (o) => o.saveApiKey("sk-123"), '{"tabId":"t1","cmd":"setup_save_key","key":"sk-123"}'],
    ["choose a recent workspace", (o) => o.chooseWorkspace("/w/other"), '{"tabId":"t1","cmd":"settings_save","workspaceDir":"/w/other"}'],
    ["load a session", (o) => o.loadSession("desktop-202501010101"), '{"tabId":"t1","cmd":"session_load","name":"desktop-202501010101"}'],
    ["rename a session", (o) => o.renameSession("s1", "Parser"), '{"tabId":"t1","cmd":"session_rename","name":"s1","title":"Parser"}'],
    ["delete a session", (o) => o.deleteSession("s1"), '{"tabId":"t1","cmd":"session_delete","name":"s1"}'],
    ["scan for imports", (o) => o.scanImportSources(), '{"tabId":"t1","cmd":"session_import_scan"}'],
    ["import all", (o) => o.importAll(["claude", "codex"]), '{"tabId":"t1","cmd":"session_import_bulk","sources":["claude","codex"]}'],
    ["import one, no name", (o) => o.importSession("codex", "/h/a.jsonl", ""), '{"tabId":"t1","cmd":"session_import","source":"codex","path":"/h/a.jsonl"}'],
    ["import one, named", (o) => o.importSession("claude", "/h/b.jsonl", "mine"), '{"tabId":"t1","cmd":"session_import","source":"claude","path":"/h/b.jsonl","name":"mine"}'],
    ["mention query", (o) => o.mentionQuery("src/", 7), '{"tabId":"t1","cmd":"mention_query","query":"src/","nonce":7}'],
    ["mention preview", (o) => o.mentionPreview("src/a.ts", 7), '{"tabId":"t1","cmd":"mention_preview","path":"src/a.ts","nonce":7}'],
    ["mention picked", (o) => o.mentionPicked("src/a.ts"), '{"tabId":"t1","cmd":"mention_picked","path":"src/a.ts"}'],
    ["read memory", (o) => o.readMemory("/m/x.md"), '{"tabId":"t1","cmd":"memory_read","path":"/m/x.md"}'],
    ["add an MCP server", (o) => o.addMcpSpec("fs=npx fs"), '{"tabId":"t1","cmd":"mcp_specs_add","spec":"fs=npx fs"}'],
    ["remove an MCP server", (o) => o.removeMcpSpec("fs=npx fs"), '{"tabId":"t1","cmd":"mcp_specs_remove","spec":"fs=npx fs"}'],
    ["stop a job", (o) => o.stopJob(12), '{"tabId":"t1","cmd":"jobs_stop","jobId":12}'],
    ["stop all jobs", (o) => o.stopAllJobs(), '{"tabId":"t1","cmd":"jobs_stop_all"}'],
    ["QQ status", (o) => o.qqStatus(), '{"tabId":"t1","cmd":"qq_status_get"}'],
    ["QQ connect", (o) => o.qqConnect(), '{"tabId":"t1","cmd":"qq_connect"}'],
    ["QQ disconnect", (o) => o.qqDisconnect(), '{"tabId":"t1","cmd":"qq_disconnect"}'],
    [
      "QQ save",
      (o) => o.qqSaveConfig({ appId: "102", appSecret: "sec", sandbox: true }),
      '{"tabId":"t1","cmd":"qq_config_save","appId":"102","appSecret":"sec","sandbox":true}',
    ],
  ])("%s", (_, run, line) => {
    const { ops } = mountReady();
    act(() => run(ops()));
    expect(host.lines).toEqual([line]);
  });

  it("answers send first and then remove the request locally", () => {
    const { ops, rt, emit } = mountReady();
    emit({ type: "$plan_required", id: 6, plan: "1. edit", steps: [] });
    emit({ type: "$choice_required", id: 5, question: "Which?", options: [], allowCustom: false });
    act(() => ops().answerPlan(6, { type: "approve" }));
    act(() => ops().answerChoice(5, { type: "cancel" }));
    expect(rt().state.pendingPlans).toEqual([]);
    expect(rt().state.pendingChoices).toEqual([]);
    expect(rt().state.activePlan?.plan).toBe("1. edit");
  });

  it("a setting applied at once shows locally before the agent answers, with its toast", () => {
    const { ops, rt } = mountReady();
    act(() => ops().setModel("deepseek-v4-pro"));
    expect(rt().modelLabel).toBe("deepseek-v4-pro");
    expect(rt().toast.current()?.text).toBe("Model → deepseek-v4-pro");
    act(() => ops().setEditMode("plan"));
    expect(rt().editMode).toBe("plan");
    expect(rt().toast.current()?.text).toBe("Mode: PLAN");
  });

  it("closing tabs, opening tabs and focusing go to the root", () => {
    const tab = mountReady();
    act(() => tab.ops().closeTab("t9"));
    act(() => tab.ops().closeThisTab());
    act(() => tab.ops().newTab());
    act(() => tab.ops().focusTab("t2"));
    expect(tab.props.closeTab).toHaveBeenCalledWith("t9");
    expect(tab.props.onCloseTab).toHaveBeenCalledTimes(1);
    expect(tab.props.onNewTab).toHaveBeenCalledTimes(1);
    expect(tab.props.setFocusedTabId).toHaveBeenCalledWith("t2");
  });

  it("keeps one operations object for the life of the tab", () => {
    const tab = mountReady();
    const first = tab.ops();
    act(() => first.setDraft("typing"));
    tab.emit({ type: "$settings", ...SETTINGS, model: "x" });
    tab.rerender({ focused: false });
    expect(tab.ops()).toBe(first);
  });
});

describe("before the settings are known", () => {
  it("offers the composer's defaults, and sending waits for readiness", () => {
    const { rt, ops } = mount();
    expect([rt().modelLabel, rt().effort, rt().editMode]).toEqual(["deepseek-v4-flash", "high", "review"]);
    host.lines.length = 0;
    act(() => ops().setDraft("hello"));
    act(() => ops().send());
    expect(host.lines).toEqual([]);
    expect(rt().ui.draft).toBe("hello");
  });
});

describe("the send queue", () => {
  it("three queued messages leave one per turn, in order, each after $turn_complete", () => {
    const { rt, ops, emit } = mountReady();
    act(() => ops().send("one"));
    act(() => ops().setDraft("  two "));
    act(() => ops().enqueueSend(rt().ui.draft));
    expect(rt().ui.draft).toBe("");
    act(() => {
      ops().enqueueSend("three");
      ops().enqueueSend("four");
    });
    expect(rt().state.queuedSends).toEqual(["two", "three", "four"]);
    expect(userInputs()).toEqual(["one"]);

    emit({ type: "model.turn.started", turn: 1, model: "m" });
    expect(userInputs()).toEqual(["one"]);
    for (const [sent, left] of [
      [["one", "two"], ["three", "four"]],
      [["one", "two", "three"], ["four"]],
      [["one", "two", "three", "four"], []],
    ]) {
      emit({ type: "$turn_complete" });
      expect(userInputs()).toEqual(sent);
      expect(rt().state.queuedSends).toEqual(left);
      expect(rt().state.busy).toBe(true);
    }
    emit({ type: "$turn_complete" });
    expect(rt().state.messages.filter((m) => m.kind === "user").map((m) => m.kind === "user" && m.text)).toEqual([
      "one",
      "two",
      "three",
      "four",
    ]);
  });

  it("a queued settings command applies when it leaves, and the next entry follows at once", () => {
    const { rt, ops, emit } = mountReady();
    act(() => ops().send("one"));
    act(() => {
      ops().enqueueSend("/effort max");
      ops().enqueueSend("two");
    });
    emit({ type: "$turn_complete" });
    expect(sentOf("settings_save")).toEqual([{ tabId: "t1", cmd: "settings_save", reasoningEffort: "max" }]);
    expect(userInputs()).toEqual(["one", "two"]);
    expect(rt().state.queuedSends).toEqual([]);
  });

  it("keeps when the busy period began, for the composer's clock", () => {
    vi.useFakeTimers({ toFake: ["Date"] });
    vi.setSystemTime(5000);
    const { rt, ops, emit } = mountReady();
    act(() => ops().send("one"));
    vi.setSystemTime(9000);
    emit({ type: "model.turn.started", turn: 1, model: "m" });
    expect(rt().ui.busySince).toBe(5000);
    emit({ type: "$turn_complete" });
    expect(rt().ui.busySince).toBeNull();
  });

  it("removing a queued message keeps the others in order", () => {
    const { rt, ops } = mountReady();
    act(() => ops().send("one"));
    act(() => ["a", "b", "c"].forEach((t) => ops().enqueueSend(t)));
    act(() => ops().dequeueSend(1));
    expect(rt().state.queuedSends).toEqual(["a", "c"]);
  });
});

describe("abort and the interrupted draft", () => {
  it.each<[string, (o: TabOperations) => void, (emit: (e: Record<string, unknown>) => void, o: TabOperations) => void, string]>([
    ["an empty draft gets the message back", (o) => o.send("fix the build"), () => {}, "fix the build"],
    ["a typed draft is left alone", (o) => o.send("fix the build"), (_e, o) => o.setDraft("something new"), "something new"],
    ["a side question gives nothing back", (o) => o.send("/btw what is a monad"), () => {}, ""],
    ["after the turn completed nothing comes back", (o) => o.send("fix the build"), (emit) => emit({ type: "$turn_complete" }), ""],
    ["an error ends the request too", (o) => o.send("fix the build"), (emit) => emit({ type: "$error", message: "boom" }), ""],
    ["a skill run comes back as typed", (o) => o.send("/review-pr 42"), () => {}, "/review-pr 42"],
    ["new chat forgets it", (o) => o.send("fix the build"), (_e, o) => o.newChat(), ""],
  ])("%s", (_, send, between, expected) => {
    const { rt, ops, emit } = mountReady();
    act(() => send(ops()));
    between(emit, ops());
    act(() => ops().abort());
    expect(rt().ui.draft).toBe(expected);
    expect(host.lines.at(-1)).toBe('{"tabId":"t1","cmd":"abort"}');
  });

  it("a queued message that leaves the queue is the one an abort gives back", () => {
    const { rt, ops, emit } = mountReady();
    act(() => ops().send("one"));
    act(() => ops().enqueueSend("two"));
    emit({ type: "$turn_complete" });
    act(() => ops().abort());
    expect(rt().ui.draft).toBe("two");
  });

  it("a second abort gives nothing back twice", () => {
    const { rt, ops } = mountReady();
    act(() => ops().send("fix the build"));
    act(() => ops().abort());
    act(() => ops().setDraft(""));
    act(() => ops().abort());
    expect(rt().ui.draft).toBe("");
  });

  it("a restored draft takes the composer's focus", () => {
    const { ops } = mountReady();
    const focus = vi.fn();
    act(() => ops().registerComposer({ focus }));
    act(() => ops().send("fix the build"));
    act(() => ops().abort());
    expect(focus).toHaveBeenCalledTimes(1);
  });
});

describe("slash text at send time", () => {
  it.each<[string, string[], Partial<{ draft: string; toast: string; status: string; userText: string; settingsPage: string }>]>([
    ["/EFFORT MAX", ['{"tabId":"t1","cmd":"settings_save","reasoningEffort":"max"}'], { draft: "", toast: "Effort → max" }],
    ["/plan", ['{"tabId":"t1","cmd":"settings_save","editMode":"plan"}'], { draft: "", toast: "Mode: PLAN" }],
    ["/model some-id", ['{"tabId":"t1","cmd":"user_input","text":"/model some-id"}'], { draft: "", userText: "/model some-id" }],
    [
      "/btw",
      [],
      { draft: "/btw ", status: "▸ /btw <question> — ask a side question without polluting the conversation context." },
    ],
    ["/btw  why  ", ['{"tabId":"t1","cmd":"btw","text":"why"}'], { draft: "", userText: "/btw  why" }],
    ["/se", [], { draft: "", settingsPage: "general" }],
    ["/skills", [], { draft: "", settingsPage: "skills" }],
    ["/review-pr 42", ['{"tabId":"t1","cmd":"skill_run","name":"review-pr","args":"42"}'], { draft: "", userText: "/review-pr 42" }],
    ["/review-pr   ", ['{"tabId":"t1","cmd":"skill_run","name":"review-pr"}'], { draft: "", userText: "/review-pr" }],
    ["/Review-pr 42", ['{"tabId":"t1","cmd":"user_input","text":"/Review-pr 42"}'], { userText: "/Review-pr 42" }],
    ["/new", ['{"tabId":"t1","cmd":"user_input","text":"/new"}'], { draft: "", userText: "/new" }],
  ])("%j", (typed, lines, expected) => {
    const { rt, ops } = mountReady();
    act(() => ops().setDraft(typed));
    act(() => ops().send());
    expect(host.lines).toEqual(lines);
    const r = rt();
    if (expected.draft !== undefined) expect(r.ui.draft).toBe(expected.draft);
    if (expected.toast !== undefined) expect(r.toast.current()?.text).toBe(expected.toast);
    const last = r.state.messages.at(-1);
    if (expected.status !== undefined) expect(last).toEqual({ kind: "status", text: expected.status });
    if (expected.userText !== undefined) expect(last).toMatchObject({ kind: "user", text: expected.userText });
    if (expected.settingsPage !== undefined) expect(r.ui.settingsDialog).toEqual({ open: true, page: expected.settingsPage });
    if (expected.userText === undefined) expect(r.state.busy).toBe(false);
  });

  it("a skill run starts the skill with its origin and a skill client id", () => {
    const { rt, ops } = mountReady();
    act(() => ops().send("/review-pr 42"));
    expect(rt().state.activeSkill).toEqual({ name: "review-pr", runAs: "subagent" });
    expect(rt().busyLabel).toBe("Skill · review-pr");
    const user = rt().state.messages.at(-1);
    expect(user).toMatchObject({ skill: { name: "review-pr", runAs: "subagent" } });
    expect(user?.kind === "user" && user.clientId).toMatch(/^skill-\d+-[0-9a-z]{1,6}$/);
  });

  it.each([
    ["plain text", "hello", /^c-\d+$/],
    ["a side question", "/btw why", /^btw-\d+$/],
  ])("%s gets its client id", (_, text, pattern) => {
    const { rt, ops } = mountReady();
    act(() => ops().send(text));
    const user = rt().state.messages.at(-1);
    expect(user?.kind === "user" && user.clientId).toMatch(pattern);
  });

  it("/plan yolo sets yolo with the YOLO toast for 3000 ms", () => {
    vi.useFakeTimers();
    const { rt, ops } = mountReady();
    act(() => ops().send("/plan yolo"));
    expect(host.lines).toEqual(['{"tabId":"t1","cmd":"settings_save","editMode":"yolo"}']);
    expect(rt().toast.current()).toMatchObject({ text: "All operations will be auto-approved without asking", yolo: true });
    act(() => vi.advanceTimersByTime(2999));
    expect(rt().toast.current()).not.toBeNull();
    act(() => vi.advanceTimersByTime(1));
    expect(rt().toast.current()).toBeNull();
  });

  it("a given text leaves the draft alone", () => {
    const { rt, ops } = mountReady();
    act(() => ops().setDraft("half typed"));
    act(() => ops().send("  Review my latest commit  "));
    expect(userInputs()).toEqual(["Review my latest commit"]);
    expect(rt().ui.draft).toBe("half typed");
  });
});

describe("retry and edit", () => {
  it("each $retry_result puts its text in the draft, even when it repeats", () => {
    const { rt, ops, emit } = mountReady();
    const focus = vi.fn();
    act(() => ops().registerComposer({ focus }));
    emit({ type: "$retry_result", text: "redo it" });
    expect(rt().ui.draft).toBe("redo it");
    act(() => ops().setDraft(""));
    emit({ type: "$retry_result", text: "redo it" });
    expect(rt().ui.draft).toBe("redo it");
    expect(focus).toHaveBeenCalledTimes(2);
  });

  it("editing a user item fills the draft", () => {
    const { rt, ops } = mountReady();
    act(() => ops().editMessage("earlier question"));
    expect(rt().ui.draft).toBe("earlier question");
  });
});

describe("copy and export", () => {
  it("copies the conversation as Markdown, or says it is empty", () => {
    const { rt, ops } = mountReady();
    act(() => ops().copyConversation());
    expect(rt().toast.current()?.text).toBe("Session is empty");
    expect(host.clipboard).toEqual([]);
    act(() => ops().send("hello"));
    act(() => ops().copyConversation());
    expect(host.clipboard).toEqual(["### You\n\nhello"]);
    expect(rt().toast.current()?.text).toBe("Copied as Markdown");
  });

  it("copies the last reply's text only when there is some", async () => {
    const { rt, ops, emit } = mountReady();
    expect(ops().copyLastReply()).toBe(false);
    expect(rt().toast.current()).toBeNull();
    act(() => ops().send("q"));
    emit({ type: "model.turn.started", turn: 1, model: "m" });
    emit({ type: "model.delta", turn: 1, channel: "reasoning", text: "hmm" });
    emit({ type: "model.delta", turn: 1, channel: "content", text: "First." });
    emit({ type: "tool.intent", turn: 1, callId: "c1", name: "ls", args: "{}" });
    emit({ type: "model.delta", turn: 1, channel: "content", text: " Second. " });
    act(() => void ops().copyLastReply());
    await flushPromises();
    expect(host.clipboard).toEqual(["First.\n\n Second."]);
    expect(rt().toast.current()?.text).toBe("Copied");
  });

  async function conversation() {
    const tab = mountReady();
    act(() => tab.ops().send("Fix: a/b?"));
    return tab;
  }

  it("writes the chosen file and names it after the session title", async () => {
    const { rt, ops } = await conversation();
    host.answers["dialog.save"] = () => "/tmp/out.md";
    await act(() => ops().exportConversation());
    expect(host.callsOf("dialog.save")).toEqual([
      { title: "Export conversation", defaultPath: "Fix_ a_b_.md", filters: [{ name: "Markdown", extensions: ["md"] }] },
    ]);
    expect(host.callsOf("write_text_file")).toEqual([{ path: "/tmp/out.md", content: "### You\n\nFix: a/b?" }]);
    expect(rt().toast.current()?.text).toBe("Exported as Markdown file");
  });

  it.each<[string, Record<string, () => unknown>, string | null, number]>([
    ["a cancelled dialog writes nothing", { "dialog.save": () => null }, null, 0],
    ["a failing write is reported", { "dialog.save": () => "/ro/x.md", write_text_file: () => { throw "write failed: Read-only file system"; } }, "Export failed: write failed: Read-only file system", 1],
    ["a failing dialog is reported", { "dialog.save": () => { throw "dialog.save: no window"; } }, "Export failed: dialog.save: no window", 0],
  ])("%s", async (_, answers, toast, writes) => {
    const { rt, ops } = await conversation();
    Object.assign(host.answers, answers);
    await act(() => ops().exportConversation());
    expect(host.callsOf("write_text_file")).toHaveLength(writes);
    expect(rt().toast.current()?.text ?? null).toBe(toast);
  });

  it("an empty conversation opens no dialog", async () => {
    const { rt, ops, emit } = mountReady();
    emit({ type: "warning", id: 1, text: "slow", severity: "high" });
    await act(() => ops().exportConversation());
    expect(host.callsOf("dialog.save")).toEqual([]);
    expect(rt().toast.current()?.text).toBe("Session is empty");
  });
});

describe("the workspace picker", () => {
  it("opens the folder dialog at the current workspace and switches to the chosen folder", async () => {
    const { ops } = mountReady();
    host.answers["dialog.open"] = () => "/w/next";
    await act(() => ops().pickWorkspace());
    expect(host.callsOf("dialog.open")).toEqual([
      { title: "Switch workspace", defaultPath: "/w/app", directory: true, multiple: false },
    ]);
    expect(host.lines).toEqual(['{"tabId":"t1","cmd":"settings_save","workspaceDir":"/w/next"}']);
  });

  it.each<[string, () => unknown]>([
    ["cancelled", () => null],
    ["failing", () => { throw "dialog.open: busy"; }],
  ])("does nothing when the dialog is %s", async (_, answer) => {
    const { ops } = mountReady();
    host.answers["dialog.open"] = answer;
    await act(() => ops().pickWorkspace());
    expect(host.lines).toEqual([]);
  });

  it("forgets the interrupted draft when the workspace changes", async () => {
    const { rt, ops } = mountReady();
    act(() => ops().send("long task"));
    host.answers["dialog.open"] = () => "/w/next";
    await act(() => ops().pickWorkspace());
    act(() => ops().abort());
    expect(rt().ui.draft).toBe("");
  });
});

describe("jobs and QQ status", () => {
  it("asks for QQ status and jobs each time the tab becomes focused", () => {
    const tab = mount("t1", false);
    expect(host.lines).toEqual([]);
    tab.rerender({ focused: true });
    expect(host.lines).toEqual(['{"tabId":"t1","cmd":"qq_status_get"}', '{"tabId":"t1","cmd":"jobs_list"}']);
  });

  it("lists jobs after each turn while focused", () => {
    const { ops, emit } = mountReady();
    act(() => ops().send("x"));
    host.lines.length = 0;
    emit({ type: "$turn_complete" });
    expect(host.lines).toEqual(['{"tabId":"t1","cmd":"jobs_list"}']);
  });

  it("polls every 1500 ms while the popover is open in the focused tab", () => {
    vi.useFakeTimers();
    const tab = mountReady();
    const polls = () => sentOf("jobs_list").length;
    act(() => tab.ops().openJobs());
    expect(polls()).toBe(1);
    act(() => vi.advanceTimersByTime(1499));
    expect(polls()).toBe(1);
    act(() => vi.advanceTimersByTime(1));
    expect(polls()).toBe(2);
    tab.rerender({ focused: false });
    act(() => vi.advanceTimersByTime(6000));
    expect(polls()).toBe(2);
    tab.rerender({ focused: true });
    const afterFocus = polls();
    act(() => tab.ops().closeJobs());
    act(() => vi.advanceTimersByTime(6000));
    expect(polls()).toBe(afterFocus);
    tab.view.unmount();
  });
});

describe("keys of the focused tab", () => {
  const press = (init: KeyboardEventInit, target: EventTarget = window) => {
    const event = new KeyboardEvent("keydown", { bubbles: true, cancelable: true, ...init });
    act(() => void target.dispatchEvent(event));
    return event;
  };

  it("Ctrl+N in a tab that is not focused does nothing", () => {
    const tabs = [{ id: "a" }, { id: "b" }];
    mount("a", true, tabs);
    mount("b", false, tabs);
    host.lines.length = 0;
    press({ key: "n", ctrlKey: true });
    expect(host.lines).toEqual(['{"tabId":"a","cmd":"new_chat"}']);
  });

  it.each<[string, KeyboardEventInit, (r: ReturnType<ReturnType<typeof mount>["rt"]>) => unknown, unknown]>([
    ["Ctrl+K toggles the palette", { key: "K", ctrlKey: true }, (r) => r.ui.paletteOpen, true],
    ["⌘, opens the settings at general", { key: ",", metaKey: true }, (r) => r.ui.settingsDialog, { open: true, page: "general" }],
    ["Ctrl+J opens the jobs popover", { key: "j", ctrlKey: true }, (r) => r.ui.jobsOpen, true],
    ["Ctrl+O opens the workspace popover without anchor", { key: "o", ctrlKey: true }, (r) => r.ui.workspacePopover, { open: true, anchor: null }],
    ["Ctrl+F opens the find bar", { key: "f", ctrlKey: true }, (r) => [r.ui.findOpen, r.ui.findRequest], [true, 1]],
    ["Ctrl+B hides the sidebar", { key: "b", ctrlKey: true }, (r) => r.sidebarCollapsed, true],
    ["Ctrl+Alt+B hides the context panel", { key: "b", ctrlKey: true, altKey: true }, (r) => r.contextPanelCollapsed, true],
  ])("%s", (_, init, read, expected) => {
    const { rt } = mountReady();
    const event = press(init);
    expect(read(rt())).toEqual(expected);
    expect(event.defaultPrevented).toBe(true);
  });

  it("Ctrl+F again while the find bar is open asks for its field anew; closing it gives the composer the focus", () => {
    const { rt, ops } = mountReady();
    const focus = vi.fn();
    act(() => ops().registerComposer({ focus }));
    press({ key: "f", ctrlKey: true });
    press({ key: "F", ctrlKey: true });
    expect([rt().ui.findOpen, rt().ui.findRequest]).toEqual([true, 2]);
    act(() => ops().closeFind());
    expect(rt().ui.findOpen).toBe(false);
    expect(focus).toHaveBeenCalled();
  });

  it("Ctrl+, closes an open settings dialog", () => {
    const { rt, ops } = mountReady();
    act(() => ops().openSettings("skills"));
    press({ key: ",", ctrlKey: true });
    expect(rt().ui.settingsDialog.open).toBe(false);
  });

  it("Ctrl+A is suppressed outside text fields only", () => {
    mountReady();
    expect(press({ key: "a", ctrlKey: true }).defaultPrevented).toBe(true);
    const field = document.body.appendChild(document.createElement("textarea"));
    expect(press({ key: "a", ctrlKey: true }, field).defaultPrevented).toBe(false);
    field.remove();
  });

  it.each<[string, boolean, boolean, boolean]>([
    ["busy, focus on the page: aborts", true, false, true],
    ["idle: nothing", false, false, false],
    ["from a text field: nothing", true, true, false],
  ])("Escape — %s", (_, busy, fromField, aborts) => {
    const { ops } = mountReady();
    if (busy) act(() => ops().send("work"));
    host.lines.length = 0;
    const field = document.body.appendChild(document.createElement("input"));
    press({ key: "Escape" }, fromField ? field : window);
    field.remove();
    expect(sentOf("abort")).toHaveLength(aborts ? 1 : 0);
  });

  // Nothing draws these surfaces here: their flags alone must not keep the turn running.
  it.each<[string, (o: TabOperations) => void]>([
    ["settings", (o) => o.openSettings()],
    ["jobs popover", (o) => o.openJobs()],
    ["about", (o) => o.openAbout()],
    ["workspace popover", (o) => o.openWorkspacePopover({ top: 10, left: 4 })],
    ["palette", (o) => o.openPalette()],
  ])("Escape while busy with the %s flag set but nothing drawn stops the turn", (_, open) => {
    const { ops } = mountReady();
    act(() => ops().send("work"));
    act(() => open(ops()));
    host.lines.length = 0;
    press({ key: "Escape" });
    expect(sentOf("abort")).toHaveLength(1);
  });

  it("a drawn surface takes Escape first; the next Escape stops the turn", () => {
    const { ops } = mountReady();
    act(() => ops().send("work"));
    host.lines.length = 0;
    const element = document.body.appendChild(document.createElement("div"));
    const close = vi.fn();
    const off = windowSurfaces.open({ close: () => (close(), off()), element: () => element });
    press({ key: "Escape" });
    expect(close).toHaveBeenCalledTimes(1);
    expect(sentOf("abort")).toEqual([]);
    press({ key: "Escape" });
    expect(sentOf("abort")).toHaveLength(1);
    element.remove();
  });

  it("a surface left open in a hidden tab does not hold Escape back", () => {
    const { ops } = mountReady();
    act(() => ops().send("work"));
    host.lines.length = 0;
    const hiddenTab = document.body.appendChild(document.createElement("div"));
    hiddenTab.hidden = true;
    const element = hiddenTab.appendChild(document.createElement("div"));
    const close = vi.fn();
    const off = windowSurfaces.open({ close, element: () => element });
    press({ key: "Escape" });
    off();
    hiddenTab.remove();
    expect(close).not.toHaveBeenCalled();
    expect(sentOf("abort")).toHaveLength(1);
  });
});

describe("desktop notifications", () => {
  function startTurnAt(time: number) {
    vi.useFakeTimers({ toFake: ["Date", "setTimeout", "clearTimeout", "setInterval", "clearInterval"] });
    vi.setSystemTime(time);
    const tab = mountReady();
    act(() => tab.ops().send("long job"));
    return tab;
  }

  it.each<[string, boolean, number, string | null, number]>([
    ["focused, 20 s: toast only", true, 20000, "Task complete", 0],
    ["focused, 10 s: neither", true, 10000, null, 0],
    ["unfocused, 20 s: one notification", false, 20000, null, 1],
    ["unfocused, 10 s: neither", false, 10000, null, 0],
  ])("%s", async (_, focused, duration, toast, shown) => {
    host.answers["window.isFocused"] = () => focused;
    const { rt, emit } = startTurnAt(1_000_000);
    vi.setSystemTime(1_000_000 + duration);
    emit({ type: "$turn_complete" });
    await act(flushPromises);
    expect(rt().toast.current()?.text ?? null).toBe(toast);
    expect(host.callsOf("notification.show")).toHaveLength(shown);
    if (shown) {
      expect(host.callsOf("notification.show")[0]).toEqual({
        title: "Veldrane task complete",
        body: "The current task finished and is ready for review.",
      });
    }
  });

  it("the task-complete toast lasts 2400 ms", async () => {
    const { rt, emit } = startTurnAt(0);
    vi.setSystemTime(30000);
    emit({ type: "$turn_complete" });
    await act(flushPromises);
    act(() => vi.advanceTimersByTime(2399));
    expect(rt().toast.current()?.text).toBe("Task complete");
    act(() => vi.advanceTimersByTime(1));
    expect(rt().toast.current()).toBeNull();
  });

  const confirmEvent = (id: number, command: string) => ({
    type: "$confirm_required",
    id,
    kind: "run_command",
    command,
    prompt: { kind: "shell", tone: "warn", title: "Run", subtitle: command, actions: [] },
  });

  it("a shell confirmation while unfocused notifies; answering it does not", async () => {
    host.answers["window.isFocused"] = () => false;
    const { ops, emit } = mountReady();
    act(() => ops().send("deploy"));
    emit(confirmEvent(1, "rm -rf build"));
    await act(flushPromises);
    expect(host.callsOf("notification.show")).toEqual([
      { title: "Veldrane is waiting for approval", body: "Command: rm -rf build" },
    ]);
    act(() => ops().answerConfirm(1, { type: "run_once" }));
    await act(flushPromises);
    expect(host.callsOf("notification.show")).toHaveLength(1);
  });

  it("a hidden tab notifies too when the window is in the background", async () => {
    host.answers["window.isFocused"] = () => false;
    const { emit } = mount("t1", false);
    emit({ type: "$choice_required", id: 1, question: "Which DB?", options: [], allowCustom: false });
    await act(flushPromises);
    expect(host.callsOf("notification.show")).toEqual([{ title: "Veldrane is waiting for input", body: "Which DB?" }]);
  });

  it("a refused permission is asked once per program run and nothing is shown", async () => {
    host.answers["window.isFocused"] = () => false;
    host.answers["notification.isPermissionGranted"] = () => false;
    host.answers["notification.requestPermission"] = () => "denied";
    const a = mountReady("a");
    const b = mountReady("b");
    a.emit(confirmEvent(1, "ls"));
    await act(flushPromises);
    b.emit(confirmEvent(1, "pwd"));
    a.emit(confirmEvent(2, "make"));
    await act(flushPromises);
    expect(host.callsOf("notification.requestPermission")).toHaveLength(1);
    expect(host.callsOf("notification.show")).toEqual([]);
  });

  it("changes that cannot notify do not query the window", async () => {
    const { ops, emit } = mountReady();
    act(() => ops().send("quick"));
    emit({ type: "$turn_complete" });
    await act(flushPromises);
    expect(host.callsOf("window.isFocused")).toEqual([]);
  });
});

describe("when the agent ends under the tab", () => {
  /** A tab in the middle of streaming an answer to "explain" in session desktop-1. */
  function streaming() {
    const tab = mountReady();
    tab.emit({ type: "$sessions", items: [], current: "desktop-1" });
    act(() => tab.ops().send("explain"));
    tab.emit({ type: "model.turn.started", turn: 1, model: "m" });
    tab.deliver({ t: "batch_delta", items: [{ turn: 1, channel: "content", text: "Half an ans" }] });
    host.lines.length = 0;
    return tab;
  }

  it("keeps the draft and the queue through the outage, asks the next agent to continue the session, then sends the queue", () => {
    const tab = streaming();
    tab.deliver({ t: "rpc_exit", code: 137 });
    act(() => tab.ops().setDraft("typed while it was down"));
    act(() => tab.ops().enqueueSend("sent while it was down"));
    expect(tab.rt().ui.draft).toBe("");
    act(() => tab.ops().setDraft("typed while it was down"));
    expect(host.lines).toEqual([]);

    tab.emit({ type: "$sessions", items: [], current: null });
    tab.emit({ type: "$ready" });
    expect(parsed()).toEqual([
      { tabId: "t1", cmd: "session_load", name: "desktop-1" },
      { tabId: "t1", cmd: "user_input", text: "sent while it was down" },
    ]);
    const before = tab.rt().state.messages;
    tab.emit({ type: "$session_loaded", name: "desktop-1", messages: [{ kind: "user", text: "explain" }], carryover: { totalCostUsd: 0, cacheHitTokens: 0, cacheMissTokens: 0 } });
    expect(tab.rt().state.messages).toBe(before);
    expect(tab.rt().state).toMatchObject({ currentSession: "desktop-1", busy: true, offline: false });
    expect(tab.rt().ui.draft).toBe("typed while it was down");
  });

  it("Retry sends the interrupted request again once a new agent is ready, leaving the draft alone", () => {
    const tab = streaming();
    tab.deliver({ t: "rpc_exit", code: 137 });
    const mark = tab.rt().state.messages.find((m) => m.kind === "interrupted")!;
    act(() => tab.ops().retryInterrupted(mark.id));
    expect(userInputs()).toEqual([]);
    tab.emit({ type: "$ready" });
    tab.emit({ type: "$session_loaded", name: "desktop-1", messages: [], carryover: { totalCostUsd: 0, cacheHitTokens: 0, cacheMissTokens: 0 } });
    act(() => tab.ops().setDraft("my next question"));
    act(() => tab.ops().retryInterrupted(mark.id));
    expect(userInputs()).toEqual(["explain"]);
    expect(tab.rt().ui.draft).toBe("my next question");
    expect(tab.rt().state.messages.find((m) => m.kind === "interrupted")).toMatchObject({ retried: true });
  });

  it("Restart agent goes to the root", () => {
    const tab = mountReady();
    const restartAgent = vi.fn();
    tab.rerender({ restartAgent });
    act(() => tab.ops().restartAgent());
    expect(restartAgent).toHaveBeenCalledOnce();
  });
});

describe("a turn that hears nothing", () => {
  beforeEach(() => {
    vi.useFakeTimers({ toFake: ["Date", "setTimeout", "clearTimeout", "setInterval", "clearInterval"] });
    localStorage.setItem(STALL_LIMIT_KEY, "2");
  });
  afterEach(() => localStorage.removeItem(STALL_LIMIT_KEY));

  it("is marked after the stall limit, and any word of the agent lifts the mark", () => {
    const { ops, emit, rt } = mountReady();
    act(() => ops().send("go"));
    const sentAt = Date.now();
    act(() => vi.advanceTimersByTime(1999));
    expect(rt().ui.stalledSince).toBeNull();
    act(() => vi.advanceTimersByTime(1));
    expect(rt().ui.stalledSince).toBe(sentAt);
    // Even an event that changes nothing in the state is a sign of life.
    emit({ type: "status" });
    expect(rt().ui.stalledSince).toBeNull();
  });

  it("is not a stall while an approval waits for the user, nor after the turn", () => {
    const { ops, emit, rt } = mountReady();
    act(() => ops().send("go"));
    emit({ type: "$confirm_required", id: 1, kind: "run_command", command: "ls", prompt: { kind: "shell", tone: "warn", title: "t", subtitle: "ls", actions: [] } });
    act(() => vi.advanceTimersByTime(10_000));
    expect(rt().ui.stalledSince).toBeNull();
    act(() => ops().answerConfirm(1, { type: "run_once" }));
    act(() => vi.advanceTimersByTime(2000));
    expect(rt().ui.stalledSince).not.toBeNull();
    emit({ type: "$turn_complete" });
    act(() => vi.advanceTimersByTime(10_000));
    expect(rt().ui.stalledSince).toBeNull();
  });
});

describe("the engine's garbage", () => {
  it("is given back when a turn ends, when New chat clears the thread and when the tab closes", () => {
    const memory = { request: vi.fn() };
    const tab = mount("t1", true, [{ id: "t1", workspaceDir: "/w/app" }], { memory });
    tab.emit({ type: "$settings", ...SETTINGS });
    tab.emit({ type: "$ready" });
    act(() => tab.ops().send("explain"));
    tab.emit({ type: "model.turn.started", turn: 1, model: "m" });
    tab.emit({ type: "model.delta", turn: 1, channel: "content", text: "Because" });
    expect(memory.request).not.toHaveBeenCalled();
    tab.emit({ type: "$turn_complete" });
    expect(memory.request).toHaveBeenCalledTimes(1);
    act(() => tab.ops().newChat());
    expect(memory.request).toHaveBeenCalledTimes(2);
    tab.view.unmount();
    expect(memory.request).toHaveBeenCalledTimes(3);
  });
});
