import * as fs from "node:fs";
import * as path from "node:path";
import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import { COMPACTION_SUMMARY_MARKER } from "../../packages/core-utils/src/compaction.ts";
import { AgentProcess, makeDirs, TEST_KEY, types, type Event } from "./agent-process.ts";
import { answer, cutAnswer, endlessAnswer, FakeOpenAIServer, toolCalls, type Reply } from "./fixtures/fake-openai-server.ts";

/**
 * The agent with a real model behind it: a fake OpenAI-compatible service on 127.0.0.1 that
 * replays streams of the recorded shape. One agent and one server serve the whole file; each
 * case starts a new chat and leaves no reply queued.
 */

let a: AgentProcess;
let server: FakeOpenAIServer;
let home: string;
let workspace: string;
let cleanup: () => void;

beforeAll(async () => {
  server = await FakeOpenAIServer.start();
  const dirs = makeDirs();
  home = dirs.home;
  workspace = dirs.workspace;
  fs.writeFileSync(path.join(workspace, "README.md"), "# Demo\n\nline 3\n");
  a = new AgentProcess({ home, workspace, env: { VELDRANE_SIM_FAST: "0", VELDRANE_SIM_SCRIPTED: "0" } });
  cleanup = () => {
    a.kill();
    dirs.cleanup();
  };
  await a.ready();
  await a.ask("tab-1", "settings_save", { baseUrl: server.url }, "$settings");
});
afterAll(async () => {
  cleanup();
  await server.close();
});
afterEach(async () => {
  expect(server.pending).toBe(0);
  const m = a.mark();
  a.tab("tab-1", "settings_save", { editMode: "review" });
  a.tab("tab-1", "new_chat");
  await a.waitType("$ctx_breakdown", m);
});

/** A turn in the shared agent, approvals answered by `reply`. */
const turn = (text: string, reply?: (e: Event) => Record<string, unknown> | undefined) => a.turn(text, reply, 15_000);

const streamed = (events: Event[], channel = "content") =>
  events.filter((e) => e.type === "model.delta" && e.channel === channel).map((e) => e.text).join("");
const results = (events: Event[]) => events.filter((e) => e.type === "tool.result");
const runOnce = () => ({ cmd: "confirm_response", response: { type: "run_once" } });
const deny = () => ({ cmd: "confirm_response", response: { type: "deny" } });
const lastRequest = () => server.requests[server.requests.length - 1]!;

function sessionFiles(): string[] {
  const root = path.join(home, "sessions");
  return fs.readdirSync(root).flatMap((d) => fs.readdirSync(path.join(root, d)).map((f) => path.join(root, d, f)));
}

/** The newest session, every line of it parsed (a line that does not parse fails the test). */
function newestSession(): Record<string, unknown>[] {
  const file = sessionFiles().sort((x, y) => fs.statSync(y).mtimeMs - fs.statSync(x).mtimeMs)[0]!;
  return fs.readFileSync(file, "utf8").trim().split("\n").map((l) => JSON.parse(l));
}

describe("answers from the model", () => {
  it("streams reasoning and then the answer, and reports the service's usage and its cost", async () => {
    server.enqueue(answer("Hello, **world**.", { reasoning: "The user greets me.", usage: { prompt: 1200, completion: 40, hit: 1024 } }));
    const ev = await turn("hi");
    const t = types(ev);
    expect(t.indexOf("model.turn.started")).toBeLessThan(t.indexOf("model.delta"));
    expect(ev.find((e) => e.type === "model.turn.started")).toMatchObject({ turn: 1, model: "deepseek-v4-flash" });
    const channels = ev.filter((e) => e.type === "model.delta").map((e) => e.channel);
    expect(channels.lastIndexOf("reasoning")).toBeLessThan(channels.indexOf("content"));
    expect(streamed(ev, "reasoning")).toBe("The user greets me.");
    expect(streamed(ev)).toBe("Hello, **world**.");
    const final = ev.find((e) => e.type === "model.final")!;
    expect(final.usage).toEqual({ prompt_tokens: 1200, prompt_cache_hit_tokens: 1024, prompt_cache_miss_tokens: 176, completion_tokens: 40 });
    expect(final.costUsd).toBeCloseTo((1024 * 0.07 + 176 * 0.27 + 40 * 1.1) / 1e6, 10);
    expect(t.at(-1)).toBe("$turn_complete");

    const req = lastRequest();
    expect(req.path).toBe("/v1/chat/completions");
    expect(req.headers.authorization).toBe(`Bearer ${TEST_KEY}`);
    expect(req.body).toMatchObject({ model: "deepseek-v4-flash", stream: true, reasoning_effort: "high" });
    const tools = (req.body.tools as { function: { name: string } }[]).map((x) => x.function.name);
    expect(tools).toEqual(expect.arrayContaining(["read_file", "write_file", "edit_file", "multi_edit", "run_command", "run_background", "git_status", "memory_write", "ask_choice", "propose_plan"]));
    const messages = server.messages(server.requests.length - 1);
    expect(messages[0]).toMatchObject({ role: "system", content: expect.stringContaining(workspace) });
    expect(messages.slice(1)).toEqual([{ role: "user", content: "hi" }]);
  });

  it("asks before a command, runs it after Run once, and gives the model its output", async () => {
    server.enqueue(toolCalls([{ name: "run_command", args: { command: "echo approved-run" } }], "Let me run it."), answer("It printed approved-run."));
    const ev = await turn("run the echo", runOnce);
    const flow = types(ev).filter((x) => x.startsWith("tool.") || x === "model.final" || x === "$confirm_required");
    expect(flow).toEqual(["tool.preparing", "tool.intent", "model.final", "$confirm_required", "tool.result", "model.final"]);
    const intent = ev.find((e) => e.type === "tool.intent")!;
    expect(intent).toMatchObject({ turn: 1, name: "run_command", args: '{"command":"echo approved-run"}' });
    expect(ev.find((e) => e.type === "$confirm_required")).toMatchObject({ kind: "run_command", command: "echo approved-run" });
    expect(results(ev)[0]).toMatchObject({ callId: intent.callId, output: "approved-run\n", ok: true });
    expect(streamed(ev)).toBe("Let me run it.It printed approved-run.");
    const sent = server.messages(server.requests.length - 1).slice(-2);
    expect(sent[0]).toMatchObject({ role: "assistant", content: "Let me run it.", tool_calls: [{ id: intent.callId, type: "function", function: { name: "run_command", arguments: '{"command":"echo approved-run"}' } }] });
    expect(sent[1]).toEqual({ role: "tool", tool_call_id: intent.callId, content: "approved-run\n" });
  });

  it("runs nothing for a rejected command and tells the model so", async () => {
    server.enqueue(toolCalls([{ name: "run_command", args: { command: "touch rejected-file" } }]), answer("Understood, I will not."));
    const ev = await turn("make a file", deny);
    expect(results(ev)[0]).toMatchObject({ ok: false, output: "command rejected by the user" });
    expect(fs.existsSync(path.join(workspace, "rejected-file"))).toBe(false);
    expect(server.messages(server.requests.length - 1).at(-1)).toMatchObject({ role: "tool", content: "command rejected by the user" });
    expect(streamed(ev)).toBe("Understood, I will not.");
  });

  it("applies an edit on disk, returns it as a diff, and keeps the call in the session for the next turn", async () => {
    server.enqueue(
      toolCalls([{ name: "edit_file", args: { path: "README.md", old_string: "line 3\n", new_string: "line three\nline four\n" } }]),
      answer("README.md is updated."),
    );
    const ev = await turn("fix the readme");
    expect(types(ev)).not.toContain("$confirm_required");
    expect(fs.readFileSync(path.join(workspace, "README.md"), "utf8")).toBe("# Demo\n\nline three\nline four\n");
    expect(results(ev)[0]!.output).toMatch(/^edited README\.md \(1 hunk, \+2 -1\)\n@@ -1,3 \+1,4 @@\n # Demo\n \n-line 3\n\+line three\n\+line four$/);
    const saved = newestSession().filter((e) => e.kind === "assistant")[0] as { segments: Record<string, unknown>[] };
    expect(saved.segments.map((s) => s.kind)).toEqual(["tool", "text"]);

    server.enqueue(answer("Yes."));
    await turn("did it work?");
    const history = server.messages(server.requests.length - 1).slice(1);
    expect(history.map((m) => m.role)).toEqual(["user", "assistant", "tool", "assistant", "user"]);
    expect(history[2]!.content).toMatch(/^edited README\.md/);
    fs.writeFileSync(path.join(workspace, "README.md"), "# Demo\n\nline 3\n");
  });

  it("stops the stream on abort, keeps what arrived, and takes the next message", async () => {
    server.enqueue(endlessAnswer("word ".repeat(400)));
    const m = a.mark();
    a.tab("tab-1", "user_input", { text: "write a lot" });
    await a.waitType("model.delta", m);
    const req = lastRequest();
    a.tab("tab-1", "abort");
    await a.waitType("$turn_complete", m);
    await req.closedEarly;
    const ev = a.since(m);
    expect(types(ev)).not.toContain("error");
    expect(ev.find((e) => e.type === "model.final")).toEqual({ type: "model.final", tabId: "tab-1", turn: 1 });
    const partial = streamed(ev);
    expect(partial.length).toBeGreaterThan(0);
    expect(newestSession().find((e) => e.kind === "assistant")).toMatchObject({ segments: [{ kind: "text", text: partial }] });

    server.enqueue(answer("Back again."));
    expect(streamed(await turn("go on"))).toBe("Back again.");
  });

  it("stops a running command on abort", async () => {
    await a.ask("tab-1", "settings_save", { editMode: "yolo" }, "$settings");
    server.enqueue(toolCalls([{ name: "run_command", args: { command: "sleep 30" } }]));
    const m = a.mark();
    const t0 = Date.now();
    a.tab("tab-1", "user_input", { text: "wait" });
    await a.waitType("tool.intent", m);
    a.tab("tab-1", "abort");
    await a.waitType("$turn_complete", m);
    expect(Date.now() - t0).toBeLessThan(5000);
    expect(results(a.since(m))[0]).toMatchObject({ ok: false, output: expect.stringContaining("aborted") });
  });
});

describe("the model's own tools", () => {
  it("carries out a plan: approval, steps, a checkpoint and its end; in plan mode writes wait for the approval", async () => {
    await a.ask("tab-1", "settings_save", { editMode: "plan" }, "$settings");
    const steps = [
      { id: "s1", title: "Write the file", action: "write_file", risk: "low" },
      { id: "s2", title: "Report", action: "respond" },
    ];
    server.enqueue(
      toolCalls([{ name: "write_file", args: { path: "planned.txt", content: "x\n" } }]),
      toolCalls([{ name: "propose_plan", args: { plan: "1. Write the file\n2. Report", summary: "two steps", steps } }]),
      toolCalls([
        { name: "write_file", args: { path: "planned.txt", content: "x\n" } },
        { name: "complete_step", args: { stepId: "s1", result: "written", checkpoint: true } },
      ]),
      toolCalls([{ name: "complete_step", args: { stepId: "s2", result: "reported" } }, { name: "finish_plan", args: {} }]),
      answer("All done."),
    );
    const replies: Record<string, Record<string, unknown>> = {
      $plan_required: { cmd: "plan_response", response: { type: "approve" } },
      $checkpoint_required: { cmd: "checkpoint_response", response: { type: "continue" } },
    };
    const ev = await turn("plan and write", (e) => replies[e.type]);
    const r = results(ev);
    expect(r[0]).toMatchObject({ ok: false, output: expect.stringMatching(/^refused: the plan mode writes no files/) });
    expect(ev.find((e) => e.type === "$plan_required")).toMatchObject({ plan: "1. Write the file\n2. Report", summary: "two steps", steps });
    expect(r[2]).toMatchObject({ ok: true, output: expect.stringMatching(/^wrote planned\.txt/) });
    expect(fs.readFileSync(path.join(workspace, "planned.txt"), "utf8")).toBe("x\n");
    const flow = types(ev).filter((t) => ["$plan_required", "$step_completed", "$checkpoint_required", "$plan_cleared"].includes(t));
    expect(flow).toEqual(["$plan_required", "$step_completed", "$checkpoint_required", "$step_completed", "$plan_cleared"]);
    expect(ev.find((e) => e.type === "$checkpoint_required")).toMatchObject({ stepId: "s1", title: "Write the file", result: "written", completed: 1, total: 2 });
    expect(r[3]).toMatchObject({ output: "the user says: continue with the next step" });
    fs.rmSync(path.join(workspace, "planned.txt"));
  });

  it("asks the user to choose, saves memory, lists the workspace and reads git status", async () => {
    server.enqueue(
      toolCalls([{ name: "ask_choice", args: { question: "Which one?", options: [{ id: "a", title: "Alpha" }, { id: "b", title: "Beta", summary: "the second" }] } }]),
      toolCalls([
        { name: "memory_write", args: { text: "The user prefers Beta." } },
        { name: "list_dir", args: {} },
        { name: "git_status", args: {} },
        { name: "list_dir", args: { path: "../.." } },
      ]),
      answer("Beta it is."),
    );
    const ev = await turn("choose", () => ({ cmd: "choice_response", response: { type: "pick", optionId: "b" } }));
    expect(ev.find((e) => e.type === "$choice_required")).toMatchObject({ question: "Which one?", allowCustom: false, options: [{ id: "a", title: "Alpha" }, { id: "b", title: "Beta", summary: "the second" }] });
    const [choice, memory, listing, git, outside] = results(ev);
    expect(choice).toMatchObject({ ok: true, output: 'the user picked "b": Beta' });
    expect(memory!.output).toMatch(new RegExp(`^saved ${workspace}/\\.veldrane/memory/note-\\d{12}\\.md$`));
    expect(types(ev)).toContain("$memory");
    expect((listing!.output as string).split("\n")).toEqual(expect.arrayContaining([".veldrane/", "README.md"]));
    expect(git!.ok).toBe(false);
    expect(git!.output).toMatch(/not a git repository/i);
    expect(outside).toMatchObject({ ok: false, output: "../.. is outside the workspace" });
    // The next conversation's prompt carries the memory.
    server.enqueue(answer("ok"));
    a.tab("tab-1", "new_chat");
    await turn("hello");
    expect(server.messages(server.requests.length - 1)[0]!.content).toContain("The user prefers Beta.");
    fs.rmSync(path.join(workspace, ".veldrane"), { recursive: true });
  });
});

describe("bad input and faults", () => {
  const bigFile = "big.txt";
  beforeAll(() => fs.writeFileSync(path.join(workspace, bigFile), "x".repeat(3 * 1024 * 1024)));

  type Case = {
    replies: Reply[];
    /** The turn ends with this error, or answers normally when absent. */
    error?: RegExp;
    check?: (ev: Event[]) => void;
  };
  const keyEcho = { error: { message: `Incorrect API key provided: ${TEST_KEY}. Authorization: Bearer ${TEST_KEY}`, type: "authentication_error" } };
  const cases: Record<string, Case> = {
    "a refused key (401)": { replies: [{ kind: "error", status: 401, body: keyEcho }], error: /^The model service refused the API key \(401: Incorrect API key provided: \[redacted\]/ },
    "a rate limit with retry-after": {
      replies: [{ kind: "error", status: 429, body: { error: { message: "Rate limit reached" } }, headers: { "retry-after": "1" } }, answer("ok after waiting")],
      check: (ev) => expect(ev.find((e) => e.type === "warning")).toMatchObject({ severity: "high", text: expect.stringMatching(/rate limit.*Trying again in 1 s/) }),
    },
    "a rate limit without retry-after": { replies: [{ kind: "error", status: 429, body: "slow down" }, answer("ok after backing off")] },
    "a rate limit asking for a long wait": {
      replies: [{ kind: "error", status: 429, body: { error: { message: "quota" } }, headers: { "retry-after": "120" } }],
      error: /rate limit was reached \(429: quota\)\. It asks to wait 120 s/,
    },
    "server errors until giving up": {
      replies: [500, 502, 503].map((status) => ({ kind: "error" as const, status, body: { error: { message: `boom ${status}` } } })),
      error: /^The model service failed \(503: boom 503\)\. Gave up after 3 tries\.$/,
    },
    "a server error, then an answer": { replies: [{ kind: "error", status: 500, body: "oops" }, answer("recovered")] },
    "a stream closed mid-answer": { replies: [cutAnswer("partial answer that stops", "close")], error: /stopped before it was complete/ },
    "a connection broken mid-answer": { replies: [cutAnswer("partial answer that breaks", "reset")], error: /^The connection to the model service broke off mid-answer \(other side closed\)\.$/ },
    "a malformed stream event": {
      replies: [{ kind: "raw", body: 'data: {"choices":[{"index":0,"delta":{"content":"Hel"}}]}\n\ndata: {not json\n\n' }],
      error: /malformed stream event/,
    },
    "tool arguments that do not parse": {
      replies: [toolCalls([{ name: "read_file", args: '{"path": "README.md"' }]), answer("Sorry, retrying is up to you.")],
      check: (ev) => expect(results(ev)[0]).toMatchObject({ ok: false, output: expect.stringMatching(/^the arguments are not valid JSON .*nothing was run$/) }),
    },
    "a tool that does not exist": {
      replies: [toolCalls([{ name: "launch_rockets", args: {} }]), answer("That tool is not there.")],
      check: (ev) => expect(results(ev)[0]).toMatchObject({ ok: false, output: expect.stringContaining('no tool named "launch_rockets"') }),
    },
    "a tool result of megabytes": {
      replies: [toolCalls([{ name: "read_file", args: { path: bigFile } }]), answer("A big file.")],
      check: (ev) => {
        const out = results(ev)[0]!.output as string;
        expect(out.length).toBeLessThan(70_000);
        expect(out).toMatch(/more characters cut\)$/);
        const sent = server.messages(server.requests.length - 1).at(-1)!;
        expect((sent.content as string).length).toBe(out.length);
      },
    },
  };

  it.each(Object.entries(cases))("%s", async (_name, c) => {
    const stderrBefore = a.stderr.length;
    server.enqueue(...c.replies);
    const ev = await turn("go", runOnce);
    const errors = ev.filter((e) => e.type === "error");
    if (c.error) {
      expect(errors).toHaveLength(1);
      expect(errors[0]).toMatchObject({ message: expect.stringMatching(c.error), recoverable: false });
    } else expect(errors).toEqual([]);
    c.check?.(ev);
    // Whatever happened, the turn ended cleanly and every card settled.
    expect(types(ev).at(-1)).toBe("$turn_complete");
    const callIds = ev.filter((e) => e.type === "tool.preparing").map((e) => e.callId);
    expect(results(ev).map((e) => e.callId)).toEqual(callIds);

    // The session stays readable: it loads, with the message that was sent.
    const session = newestSession();
    expect(session.some((e) => e.kind === "user" && e.text === "go")).toBe(true);

    // The next message works.
    server.enqueue(answer("next one works"));
    const next = await turn("again");
    expect(streamed(next)).toBe("next one works");
    expect(types(next)).not.toContain("error");

    // No key anywhere: events, diagnostics, session files.
    expect(JSON.stringify(a.events)).not.toContain(TEST_KEY);
    expect(a.stderr.slice(stderrBefore).join("\n")).not.toContain(TEST_KEY);
    for (const f of sessionFiles()) expect(fs.readFileSync(f, "utf8")).not.toContain(TEST_KEY);
  });
});

describe("other services", () => {
  it("asks again without a field the service refuses, remembers it, and prices no model it does not know", async () => {
    await a.ask("tab-1", "settings_save", { model: "local-coder" }, "$settings");
    try {
      server.enqueue({ kind: "error", status: 400, body: { error: { message: "Unrecognized request argument supplied: reasoning_effort" } } }, answer("Fine without it."));
      const ev = await turn("hello");
      expect(types(ev)).not.toContain("error");
      expect(streamed(ev)).toBe("Fine without it.");
      expect(server.requests.at(-2)!.body).toHaveProperty("reasoning_effort");
      expect(lastRequest().body).not.toHaveProperty("reasoning_effort");
      expect(lastRequest().body.model).toBe("local-coder");
      const final = ev.find((e) => e.type === "model.final")!;
      expect(final.usage).toBeDefined();
      expect(final).not.toHaveProperty("costUsd");

      server.enqueue(answer("Still fine."));
      await turn("again");
      expect(lastRequest().body).not.toHaveProperty("reasoning_effort");
    } finally {
      await a.ask("tab-1", "settings_save", { model: "deepseek-v4-flash" }, "$settings");
    }
  });
});

describe("side commands with the model", () => {
  it("answers btw from the conversation without tools and without touching the session", async () => {
    server.enqueue(answer("Noted."));
    await turn("remember that the build uses esbuild");
    const before = newestSession().length;
    server.enqueue(answer("It uses esbuild."));
    const m = a.mark();
    a.tab("tab-1", "btw", { text: "which bundler?" });
    const ev = await a.waitType("$btw_result", m);
    expect(ev.answer).toBe("It uses esbuild.");
    await a.waitType("$balance", m);
    expect(types(a.since(m))).toEqual(["$btw_result", "$balance"]);
    const req = lastRequest();
    expect(req.body.tools).toBeUndefined();
    expect(server.messages(server.requests.length - 1).slice(1)).toEqual([
      { role: "user", content: "remember that the build uses esbuild" },
      { role: "assistant", content: "Noted." },
      { role: "user", content: "which bundler?" },
    ]);
    expect(newestSession().length).toBe(before);
  });

  it("reports a failed btw as an error of the desktop side", async () => {
    server.enqueue({ kind: "error", status: 401, body: { error: { message: "bad key" } } });
    const ev = await a.ask("tab-1", "btw", { text: "anything?" }, "$error");
    expect(ev.message).toMatch(/^btw: The model service refused the API key/);
  });

  it("asks the model for a summary on compact, and later turns start from it", async () => {
    server.enqueue(answer("First answer."));
    await turn("first question");
    server.enqueue(answer("- The user asked a first question."));
    const m = a.mark();
    a.tab("tab-1", "compact_history");
    await a.waitType("$ctx_breakdown", m);
    const ev = a.since(m);
    expect(streamed(ev)).toBe(`${COMPACTION_SUMMARY_MARKER}- The user asked a first question.`);
    expect(types(ev)).not.toContain("$turn_complete");
    expect(lastRequest().body.tools).toBeUndefined();
    expect(server.messages(server.requests.length - 1).at(-1)).toMatchObject({ role: "user", content: expect.stringContaining("Summarize the conversation") });

    server.enqueue(answer("Second answer."));
    await turn("second question");
    const sent = server.messages(server.requests.length - 1);
    expect(sent[0]!.content).toContain("Summary of the earlier conversation:\n\n- The user asked a first question.");
    expect(sent.slice(1)).toEqual([{ role: "user", content: "second question" }]);
  });

  it("runs a skill with its instructions, and a subagent skill apart from the conversation on its model class", async () => {
    server.enqueue(answer("Earlier."));
    await turn("some earlier talk");
    server.enqueue(answer("Explained."), answer("Tests written."));
    const m = a.mark();
    a.tab("tab-1", "skill_run", { name: "explain", args: "src/a.ts" });
    await a.waitType("$turn_complete", m);
    const inline = server.messages(server.requests.length - 1);
    expect(inline.map((x) => x.role)).toEqual(["system", "user", "assistant", "user"]);
    expect(inline.at(-1)!.content).toMatch(/^Run the skill \/explain:\n\nExplain the named file or concept clearly.*\n\nArguments: src\/a\.ts$/s);

    await a.ask("tab-1", "settings_save", { subagentModels: { "test-writer": "pro" } }, "$settings");
    const s = a.mark();
    a.tab("tab-1", "skill_run", { name: "test-writer" });
    await a.waitType("$turn_complete", s);
    expect(a.since(s).find((e) => e.type === "model.turn.started")).toMatchObject({ model: "deepseek-v4-pro" });
    expect(lastRequest().body.model).toBe("deepseek-v4-pro");
    const isolated = server.messages(server.requests.length - 1);
    expect(isolated.map((x) => x.role)).toEqual(["system", "user"]);
    expect(isolated[1]!.content).toMatch(/^Run the skill \/test-writer:/);
    // The session shows what the user ran.
    expect(newestSession().filter((e) => e.kind === "user").map((e) => e.text)).toEqual(["some earlier talk", "/explain src/a.ts", "/test-writer"]);
    await a.ask("tab-1", "settings_save", { subagentModels: {} }, "$settings");
  });

  it("cuts the conversation back on retry, and loads a saved one for the model", async () => {
    server.enqueue(answer("One."), answer("Two."));
    await turn("first");
    await turn("second");
    const retried = await a.ask("tab-1", "retry", {}, "$retry_result");
    expect(retried.text).toBe("second");
    server.enqueue(answer("Two again."));
    await turn("second, reworded");
    expect(server.messages(server.requests.length - 1).slice(1).map((x) => x.content)).toEqual(["first", "One.", "second, reworded"]);

    const name = ([...a.events].reverse().find((e) => e.type === "$sessions")!.items as { name: string }[])[0]!.name;
    a.tab("tab-1", "new_chat");
    await a.ask("tab-1", "session_load", { name }, "$session_loaded");
    server.enqueue(answer("Three."));
    await turn("third");
    expect(server.messages(server.requests.length - 1).slice(1).map((x) => x.content)).toEqual(["first", "One.", "second, reworded", "Two again.", "third"]);
  });
});
