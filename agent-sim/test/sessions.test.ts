import * as fs from "node:fs";
import * as path from "node:path";
import { afterEach, describe, expect, it } from "vitest";
import { AgentProcess, makeDirs, types, type Event } from "./agent-process.ts";

let cleanups: (() => void)[] = [];
afterEach(() => {
  for (const c of cleanups) c();
  cleanups = [];
});

function setup() {
  const dirs = makeDirs();
  const agents: AgentProcess[] = [];
  cleanups.push(() => {
    for (const a of agents) a.kill();
    dirs.cleanup();
  });
  const start = () => {
    const a = new AgentProcess({ home: dirs.home, workspace: dirs.workspace });
    agents.push(a);
    return a;
  };
  return { ...dirs, start };
}

async function chat(a: AgentProcess, text: string): Promise<Event[]> {
  const m = a.mark();
  a.tab("tab-1", "user_input", { text });
  await a.waitType("$turn_complete", m);
  return a.since(m);
}

function sessionFolder(home: string): string {
  const root = path.join(home, "sessions");
  return path.join(root, fs.readdirSync(root)[0]!);
}

type Info = { name: string; messageCount: number; summary?: string; mtime: string };
const lastSessions = (a: AgentProcess) => [...a.events].reverse().find((e) => e.type === "$sessions")!.items as Info[];

describe("sessions on disk", () => {
  it("creates a session with the first message, names it by the minute, and numbers a second one", async () => {
    const { start } = setup();
    const a = start();
    await a.ready();
    const turn = await chat(a, "hello there");
    // The session shows up before the answer streams.
    expect(turn.findIndex((e) => e.type === "$sessions")).toBeLessThan(turn.findIndex((e) => e.type === "model.turn.started"));
    expect(lastSessions(a)).toEqual([{ name: "desktop-202501310945", messageCount: 2, mtime: expect.any(String), workspaceStatus: "matched" }]);
    expect(Number.isNaN(Date.parse(lastSessions(a)[0]!.mtime))).toBe(false);

    a.tab("tab-1", "new_chat");
    await chat(a, "second conversation");
    expect(lastSessions(a).map((s) => s.name).sort()).toEqual(["desktop-202501310945", "desktop-202501310945-2"]);
  });

  it("names the session each tab continues, so an interface can ask a new agent to continue it", async () => {
    const { start } = setup();
    const a = start();
    await a.ready();
    const current = () => [...a.events].reverse().find((e) => e.type === "$sessions" && e.tabId === "tab-1")!.current;
    expect(current()).toBeNull();
    await chat(a, "hello");
    expect(current()).toBe("desktop-202501310945");
    let m = a.mark();
    a.send({ cmd: "tab_open" });
    await a.waitType("$balance", m, "tab-2");
    // Another tab of the workspace hears of the new list with its own (no) session.
    expect([...a.events].reverse().find((e) => e.type === "$sessions" && e.tabId === "tab-2")!.current).toBeNull();
    a.tab("tab-1", "new_chat");
    await chat(a, "second");
    expect(current()).toBe("desktop-202501310945-2");
    m = a.mark();
    a.tab("tab-1", "session_load", { name: "desktop-202501310945" });
    await a.waitType("$session_loaded", m);
    a.tab("tab-1", "session_rename", { name: "desktop-202501310945", title: "t" });
    await a.waitType("$sessions", m, "tab-1");
    expect(current()).toBe("desktop-202501310945");
  });

  it("keeps every tab of the workspace up to date", async () => {
    const { start } = setup();
    const a = start();
    await a.ready();
    let m = a.mark();
    a.send({ cmd: "tab_open" });
    await a.waitType("$balance", m, "tab-2");
    m = a.mark();
    await chat(a, "hello from tab 1");
    const seen = await a.waitFor((e) => e.type === "$sessions" && e.tabId === "tab-2" && (e.items as Info[]).length === 1, m);
    expect((seen.items as Info[])[0]!.name).toBe("desktop-202501310945");
  });

  it("loads a saved session after a restart with its messages and carry-over totals", async () => {
    const { start } = setup();
    const a = start();
    await a.ready();
    await chat(a, "hello");
    a.tab("tab-1", "settings_save", { editMode: "yolo" });
    const second = await chat(a, "run_command echo saved");
    const costs = a.events.filter((e) => e.type === "model.final").map((e) => e.costUsd as number);
    await a.close();

    const b = start();
    await b.ready();
    const loaded = await b.ask("tab-1", "session_load", { name: "desktop-202501310945" }, "$session_loaded");
    const messages = loaded.messages as { kind: string; turn?: number; segments?: { kind: string }[]; text?: string }[];
    expect(messages.map((msg) => msg.kind)).toEqual(["user", "assistant", "user", "assistant"]);
    expect(messages[2]).toEqual({ kind: "user", text: "run_command echo saved" });
    expect(messages[3]!.segments!.map((s) => s.kind)).toEqual(["text", "tool", "text"]);
    expect(messages[3]!.segments![1]).toMatchObject({ kind: "tool", name: "run_command", args: '{"command":"echo saved"}', result: "saved\n", ok: true });
    const carry = loaded.carryover as Record<string, number>;
    expect(carry.totalCostUsd).toBeCloseTo(costs.reduce((x, y) => x + y, 0), 8);
    expect(carry.cacheHitTokens + carry.cacheMissTokens).toBeGreaterThan(0);
    expect(second.some((e) => e.type === "tool.result")).toBe(true);

    // The next turn continues with a number no loaded message uses.
    const m = b.mark();
    b.tab("tab-1", "user_input", { text: "and now?" });
    const started = await b.waitType("model.turn.started", m);
    expect(started.turn).toBeGreaterThan(Math.max(...messages.map((msg) => msg.turn ?? 0), messages.length));
  });

  it.each([
    ["an empty file", "", 0],
    ["a file of garbage", "not json\n{broken\n", 17],
    ["a file with only a header line", '{"kind":"meta","version":1,"workspace":"/x","createdAt":"2025-01-01T00:00:00Z"}\n', 80],
  ])("answers %s with $session_empty and its size", async (_n, content, size) => {
    const { start, home } = setup();
    const a = start();
    await a.ready();
    await chat(a, "make the folder");
    fs.writeFileSync(path.join(sessionFolder(home), "desktop-broken.jsonl"), content);
    const ev = await a.ask("tab-1", "session_load", { name: "desktop-broken" }, "$session_empty");
    expect(ev).toEqual({ type: "$session_empty", tabId: "tab-1", name: "desktop-broken", sizeBytes: size });
  });

  it("renames (trimmed, clearable) and deletes, pushing the list each time", async () => {
    const { start } = setup();
    const a = start();
    await a.ready();
    await chat(a, "hello");
    const name = "desktop-202501310945";
    let s = await a.ask("tab-1", "session_rename", { name, title: "  Fix the login bug  " }, "$sessions");
    expect(s.items).toEqual([expect.objectContaining({ name, summary: "Fix the login bug" })]);
    s = await a.ask("tab-1", "session_rename", { name, title: "" }, "$sessions");
    expect((s.items as Info[])[0]).not.toHaveProperty("summary");
    const long = await a.ask("tab-1", "session_rename", { name, title: "x".repeat(201) }, "$error");
    expect(long.message).toMatch(/longer than 200 characters/);
    s = await a.ask("tab-1", "session_delete", { name }, "$sessions");
    expect(s.items).toEqual([]);
  });

  it.each(["../escape", "/etc/passwd", "a/b", "..", ".hidden", ""])("refuses the session name %j everywhere", async (name) => {
    const { start } = setup();
    const a = start();
    await a.ready();
    for (const [cmd, extra] of [["session_load", {}], ["session_rename", { title: "t" }], ["session_delete", {}]] as const) {
      const err = await a.ask("tab-1", cmd, { name, ...extra }, "$error");
      expect(err.message).toMatch(new RegExp(`^${cmd}: (not a valid session name|name must not be empty)`));
    }
  });

  it("cuts the conversation back before the last message on retry", async () => {
    const { start } = setup();
    const a = start();
    await a.ready();
    await chat(a, "first");
    await chat(a, "second question");
    const m = a.mark();
    a.tab("tab-1", "retry");
    expect(await a.waitType("$retry_result", m)).toMatchObject({ text: "second question" });
    await a.waitType("$sessions", m);
    expect(lastSessions(a)[0]!.messageCount).toBe(2);
    const loaded = await a.ask("tab-1", "session_load", { name: "desktop-202501310945" }, "$session_loaded");
    expect((loaded.messages as { kind: string }[]).map((x) => x.kind)).toEqual(["user", "assistant"]);
  });

  it("says so when there is nothing to retry", async () => {
    const { start } = setup();
    const a = start();
    await a.ready();
    expect((await a.ask("tab-1", "retry", {}, "$error")).message).toBe("retry: there is no message to retry yet");
  });
});

describe("import from other tools", () => {
  it("finds the sample stores and imports them in bulk with honest counts, skipping repeats", async () => {
    const { start } = setup();
    const a = start();
    await a.ready();
    const scan = await a.ask("tab-1", "session_import_scan", {}, "$session_import_sources");
    expect(scan.apps).toEqual([
      { source: "claude", label: "Claude", available: true, sessionCount: 3 },
      { source: "codex", label: "Codex", available: true, sessionCount: 2 },
    ]);
    let m = a.mark();
    a.tab("tab-1", "session_import_bulk", { sources: ["claude", "codex"] });
    // One sample of the Claude store is damaged on purpose.
    expect(await a.waitType("$session_import_result", m)).toMatchObject({ imported: 4, skipped: 0, failed: 1 });
    await a.waitType("$sessions", m);
    const names = lastSessions(a).map((s) => s.name);
    expect(names).toHaveLength(4);
    expect(names).toContain("codex-rollout-2025-01-30T10-00-00-5e1d");
    m = a.mark();
    a.tab("tab-1", "session_import_bulk", { sources: ["claude"] });
    expect(await a.waitType("$session_import_result", m)).toMatchObject({ imported: 0, skipped: 2, failed: 1 });

    const loaded = await a.ask("tab-1", "session_load", { name: "codex-rollout-2025-01-30T10-00-00-5e1d" }, "$session_loaded");
    expect(loaded.messages).toEqual([
      { kind: "user", text: "List the TODO comments in src/" },
      {
        kind: "assistant",
        turn: 1,
        segments: [
          { kind: "tool", callId: "call_1", name: "shell", args: '{"command":["grep","-rn","TODO","src"]}', result: "src/app.ts:42: // TODO: retry on 429\n", ok: true },
          { kind: "text", text: "One TODO: src/app.ts:42 asks for a retry on HTTP 429." },
        ],
      },
    ]);
  });

  it("imports one file from anywhere when it parses, and says why when it does not", async () => {
    const { start, home, workspace } = setup();
    const a = start();
    await a.ready();
    const sample = path.join(home, "external", ".claude", "projects", "-home-user-demo", "8b7d0e44-flaky-test.jsonl");
    // A copy outside every store, as a user might pick it with Browse.
    const picked = path.join(path.dirname(workspace), "picked.jsonl");
    fs.copyFileSync(sample, picked);
    let m = a.mark();
    a.tab("tab-1", "session_import", { source: "claude", path: picked, name: "flaky" });
    expect(await a.waitType("$session_import_result", m)).toMatchObject({ imported: 1, skipped: 0, failed: 0 });
    await a.waitType("$sessions", m);
    expect(lastSessions(a)).toContainEqual(expect.objectContaining({ name: "flaky", summary: "Why does the date test fail at midnight?" }));
    // A path relative to the tool's store still works.
    m = a.mark();
    a.tab("tab-1", "session_import", { source: "claude", path: "-home-user-demo/8b7d0e44-flaky-test.jsonl" });
    expect(await a.waitType("$session_import_result", m)).toMatchObject({ imported: 1 });

    fs.writeFileSync(path.join(workspace, "empty.jsonl"), "");
    const cases: [string, string | undefined, string, RegExp][] = [
      ["/etc/passwd", undefined, "failed", /is not a Claude session file/],
      [path.join(workspace, "empty.jsonl"), undefined, "skipped", /holds no Claude conversation/],
      [workspace, undefined, "failed", /is not a file/],
      ["/dev/zero", undefined, "failed", /is not a file/],
      [path.join(workspace, "missing.jsonl"), undefined, "failed", /does not exist/],
      [picked, "flaky", "skipped", /a session named "flaky" already exists/],
      [picked, "../../evil", "failed", /not a valid session name/],
    ];
    for (const [p, name, counted, why] of cases) {
      m = a.mark();
      a.tab("tab-1", "session_import", { source: "claude", path: p, ...(name ? { name } : {}) });
      expect(await a.waitType("$session_import_result", m), p).toMatchObject({ imported: 0, [counted]: 1 });
      const error = a.since(m).find((e) => e.type === "$error");
      expect(error?.message, p).toMatch(why);
    }
    expect(fs.existsSync(path.join(home, "..", "evil.jsonl"))).toBe(false);
  });

  it("looks for the tools in their default places under the home it is given", async () => {
    const { home, workspace, cleanup } = makeDirs();
    cleanups.push(cleanup);
    const userHome = path.join(path.dirname(home), "user");
    const project = path.join(userHome, ".claude", "projects", "-work-app");
    fs.mkdirSync(project, { recursive: true });
    fs.writeFileSync(
      path.join(project, "0a1b.jsonl"),
      JSON.stringify({ type: "user", message: { role: "user", content: "Where is main()?" } }) + "\n",
    );
    const a = new AgentProcess({ home, workspace, env: { VELDRANE_SIM_IMPORT_HOME: userHome } });
    cleanups.push(() => a.kill());
    await a.ready();
    const scan = await a.ask("tab-1", "session_import_scan", {}, "$session_import_sources");
    expect(scan.apps).toEqual([
      { source: "claude", label: "Claude", available: true, sessionCount: 1 },
      { source: "codex", label: "Codex", available: false, sessionCount: 0 },
    ]);
    // The sample home is not made when a real one is named.
    expect(fs.existsSync(path.join(home, "external"))).toBe(false);
    const m = a.mark();
    a.tab("tab-1", "session_import_bulk", { sources: ["claude"] });
    expect(await a.waitType("$session_import_result", m)).toMatchObject({ imported: 1, skipped: 0, failed: 0 });
  });
});
