import * as fs from "node:fs";
import * as path from "node:path";
import { afterEach, beforeAll, afterAll, describe, expect, it } from "vitest";
import { COMPACTION_SUMMARY_MARKER } from "../../packages/core-utils/src/compaction.ts";
import { AgentProcess, livingProcesses, makeDirs, types, type Event } from "./agent-process.ts";

/**
 * Scripted turns through the built agent. One agent serves a whole group of cases here (each
 * case in a new chat), since starting a process per case would only repeat the start-up.
 */

let a: AgentProcess;
let workspace: string;
let cleanup: () => void;

beforeAll(async () => {
  const dirs = makeDirs();
  workspace = dirs.workspace;
  fs.writeFileSync(path.join(workspace, "README.md"), "# Demo\n\nline 3\n");
  a = new AgentProcess({ home: dirs.home, workspace });
  cleanup = () => {
    a.kill();
    dirs.cleanup();
  };
  await a.ready();
});
afterAll(() => cleanup());
afterEach(async () => {
  // Back to a known state: no turn running, a fresh conversation, the default mode.
  const m = a.mark();
  a.tab("tab-1", "settings_save", { editMode: "review" });
  a.tab("tab-1", "new_chat");
  await a.waitType("$ctx_breakdown", m);
});

/** A turn in the shared agent, approvals answered by `answer`. */
const turn = (text: string, answer?: (e: Event) => Record<string, unknown> | undefined) => a.turn(text, answer);

const text = (events: Event[], channel = "content") =>
  events.filter((e) => e.type === "model.delta" && e.channel === channel).map((e) => e.text).join("");
const results = (events: Event[]) => events.filter((e) => e.type === "tool.result");
const runOnce = { cmd: "confirm_response", response: { type: "run_once" } };

describe("a turn's shape", () => {
  it("streams the default answer as rich Markdown between turn start, final usage and completion", async () => {
    const ev = await turn("hello");
    const t = types(ev);
    expect(t[0]).toBe("$sessions");
    expect(t[1]).toBe("model.turn.started");
    expect(t.filter((x) => x === "model.delta").length).toBeGreaterThan(10);
    expect(t.slice(-1)).toEqual(["$turn_complete"]);
    const answer = text(ev);
    for (const part of ["## ", "| Approach |", "```ts", "```python", "```rust", "$$", "$r = ", "src/app.ts:42", "- [x]"]) expect(answer).toContain(part);
    const final = ev.find((e) => e.type === "model.final")!;
    expect(final).toMatchObject({ turn: 1, usage: { prompt_tokens: expect.any(Number), completion_tokens: expect.any(Number) } });
    expect(final.costUsd).toBeGreaterThan(0);
  });

  it("streams reasoning before the answer", async () => {
    const ev = await turn("reasoning please");
    const channels = ev.filter((e) => e.type === "model.delta").map((e) => e.channel);
    expect(channels[0]).toBe("reasoning");
    expect(channels[channels.length - 1]).toBe("content");
    expect(channels.indexOf("content")).toBeGreaterThan(channels.lastIndexOf("reasoning"));
  });

  it("lists the keywords on help", async () => {
    const answer = text(await turn("help"));
    for (const k of ["run_command", "run_background", "plan", "hostile", "long", "outside"]) expect(answer).toContain(`\`${k}`);
  });
});

describe("tools that really run", () => {
  it("reads a workspace file and reports its content", async () => {
    const ev = await turn("read_file README.md");
    expect(ev.find((e) => e.type === "tool.intent")).toMatchObject({ name: "read_file", args: '{"path":"README.md"}' });
    expect(results(ev)[0]).toMatchObject({ output: "# Demo\n\nline 3\n", ok: true });
  });

  it("writes and edits files in the workspace, with an edit result in the diff format", async () => {
    const ev = await turn("edit_file");
    expect(fs.readFileSync(path.join(workspace, "veldrane-demo.md"), "utf8")).toContain("Status: reviewed\nReviewed-by: veldrane\n");
    expect(results(ev).map((r) => r.ok)).toEqual([true, true]);
    expect(results(ev)[1]!.output).toMatch(/^edited veldrane-demo\.md \(1 hunk, \+2 -1\)\n@@ -\d+,\d+ \+\d+,\d+ @@/);
    const multi = await turn("multi_edit");
    const out = results(multi).at(-1)!.output as string;
    expect(out).toMatch(/^multi_edit: 2 files/);
    expect(out).toContain("# veldrane-demo.md\n");
    expect(out).toContain("# veldrane-demo-2.md\n");
  });

  it.each([
    ["review", "run_command ls -la", true],
    ["auto", "run_command ls -la", false],
    ["auto", "run_command touch made-by-auto", true],
    ["yolo", "run_command touch made-by-yolo", false],
  ])("in %s mode, %j asks first: %s", async (mode, message, asks) => {
    await a.ask("tab-1", "settings_save", { editMode: mode }, "$settings");
    const ev = await turn(message, () => runOnce);
    expect(types(ev).includes("$confirm_required")).toBe(asks);
    expect(results(ev)[0]!.ok).toBe(true);
  });

  it("refuses file writes in plan mode without asking, and asks for every command", async () => {
    await a.ask("tab-1", "settings_save", { editMode: "plan" }, "$settings");
    for (const message of ["write_file plan-mode.md", "edit_file README.md"]) {
      const ev = await turn(message);
      expect(types(ev)).not.toContain("$confirm_required");
      expect(results(ev)[0]).toMatchObject({ ok: false, output: expect.stringMatching(/^refused: the plan mode/) });
    }
    expect(fs.existsSync(path.join(workspace, "plan-mode.md"))).toBe(false);
    expect(fs.readFileSync(path.join(workspace, "README.md"), "utf8")).toBe("# Demo\n\nline 3\n");
    const ev = await turn("run_command ls", () => ({ cmd: "confirm_response", response: { type: "deny" } }));
    expect(types(ev)).toContain("$confirm_required");
  });

  it("does not run a denied command, and stops asking for an always-allowed prefix", async () => {
    const denied = await turn("run_command touch denied-file", () => ({ cmd: "confirm_response", response: { type: "deny" } }));
    expect(results(denied)[0]).toMatchObject({ ok: false, output: "command rejected by the user" });
    expect(fs.existsSync(path.join(workspace, "denied-file"))).toBe(false);
    await turn("run_command printf first", () => ({ cmd: "confirm_response", response: { type: "always_allow", prefix: "printf" } }));
    const second = await turn("run_command printf second");
    expect(types(second)).not.toContain("$confirm_required");
    expect(results(second)[0]).toMatchObject({ output: "second", ok: true });
  });

  it("reports a failing command with its exit code", async () => {
    const ev = await turn("run_command sh -c 'echo oops >&2; exit 3'", () => runOnce);
    expect(results(ev)[0]).toMatchObject({ ok: false, output: "oops\n[exit code 3]" });
  });

  it("asks for path access outside the workspace and reads only after it is granted", async () => {
    const outside = path.join(workspace, "..", "outside.txt");
    fs.writeFileSync(outside, "secret outside\n");
    const realOutside = fs.realpathSync(outside);
    const denied = await turn(`outside ${realOutside}`, () => ({ cmd: "confirm_response", response: { type: "deny" } }));
    const req = denied.find((e) => e.type === "$path_access_required")!;
    expect(req).toMatchObject({ path: realOutside, intent: "read", toolName: "read_file", sandboxRoot: workspace, allowPrefix: `${path.dirname(realOutside)}/` });
    expect(req.prompt).toMatchObject({ data: { intent: "read", prefix: `${path.dirname(realOutside)}/` }, meta: { sandboxRoot: workspace } });
    expect(JSON.stringify(denied)).not.toContain("secret outside");
    const granted = await turn(`outside ${realOutside}`, () => runOnce);
    expect(results(granted)[0]).toMatchObject({ output: "secret outside\n", ok: true });
  });

  it("starts a background job that is listed in $jobs and can be stopped", async () => {
    await a.ask("tab-1", "settings_save", { editMode: "yolo" }, "$settings");
    const m = a.mark();
    const ev = await turn("run_background");
    expect(results(ev)[0]!.output).toMatch(/^started job #\d+ \(pid \d+\): for i in/);
    const running = await a.waitFor((e) => e.type === "$jobs" && (e.items as { running: boolean }[]).some((j) => j.running), m);
    const job = (running.items as { id: number; running: boolean; command: string; sessionLabel: string }[]).find((j) => j.running)!;
    expect(job).toMatchObject({ exitCode: null, sessionLabel: expect.stringMatching(/^desktop-202501310945/), startedAt: 1738316700000 });
    await expect.poll(async () => {
      const list = await a.ask("tab-1", "jobs_list", {}, "$jobs");
      return (list.items as { id: number; outputTail?: string }[]).find((j) => j.id === job.id)?.outputTail;
    }, { timeout: 5000 }).toMatch(/tick 1/);
    a.tab("tab-1", "jobs_stop", { jobId: job.id });
    const stopped = await a.waitFor((e) => e.type === "$jobs" && (e.items as { id: number; running: boolean }[]).some((j) => j.id === job.id && !j.running), m);
    expect((stopped.items as { id: number; exitCode: number | null }[]).find((j) => j.id === job.id)!.exitCode).toBeNull();
  });

  it("stop all ends every job's whole process group, also one that ignores SIGTERM", async () => {
    await a.ask("tab-1", "settings_save", { editMode: "yolo" }, "$settings");
    const m = a.mark();
    await turn("run_background trap '' TERM; sleep 300 & sleep 301 & wait");
    await turn("run_background sleep 302 & sleep 303 & wait");
    type Job = { id: number; running: boolean; pid: number; command: string };
    const listed = await a.waitFor((e) => e.type === "$jobs" && (e.items as Job[]).filter((j) => j.running && /sleep 30[0-3]/.test(j.command)).length === 2, m);
    const groups = (listed.items as Job[]).filter((j) => j.running && /sleep 30[0-3]/.test(j.command)).map((j) => j.pid);
    // Each job's shell and both of its sleeps.
    await expect.poll(() => groups.map((g) => groupMembers(g).length), { timeout: 5000 }).toEqual([3, 3]);
    a.tab("tab-1", "jobs_stop_all");
    await a.waitFor((e) => e.type === "$jobs" && (e.items as Job[]).every((j) => !groups.includes(j.pid) || !j.running), m);
    await expect.poll(() => groups.flatMap(groupMembers), { timeout: 5000 }).toEqual([]);
  });
});

describe("approvals of plans and choices", () => {
  it("answers a choice with the picked option", async () => {
    const ev = await turn("choice", (e) => ({ cmd: "choice_response", response: { type: "pick", optionId: (e.options as { id: string }[])[2]!.id } }));
    expect(ev.find((e) => e.type === "$choice_required")).toMatchObject({ allowCustom: false, options: expect.arrayContaining([{ id: "rs", title: "Rust" }]) });
    expect(text(ev)).toContain("You picked **Rust**");
  });

  it("runs an approved plan through steps, a checkpoint and an accepted revision to its end", async () => {
    const replies: Record<string, Record<string, unknown>> = {
      $plan_required: { cmd: "plan_response", response: { type: "approve" } },
      $checkpoint_required: { cmd: "checkpoint_response", response: { type: "continue" } },
      $revision_required: { cmd: "revision_response", response: { type: "accepted" } },
    };
    const ev = await turn("plan", (e) => replies[e.type]);
    const flow = types(ev).filter((t) => t.startsWith("$") && !["$sessions", "$ctx_breakdown", "$balance"].includes(t));
    expect(flow).toEqual([
      "$plan_required", "$step_completed", "$step_completed", "$checkpoint_required", "$revision_required",
      "$step_completed", "$step_completed", "$step_completed", "$plan_cleared", "$turn_complete",
    ]);
    expect(ev.filter((e) => e.type === "$step_completed").map((e) => e.stepId)).toEqual(["s1", "s2", "s3b", "s3c", "s4"]);
    expect(ev.find((e) => e.type === "$checkpoint_required")).toMatchObject({ stepId: "s2", completed: 2, total: 4 });
  });

  it("repeats an open request after desktop_resync, so a reloaded interface can still answer it", async () => {
    const m = a.mark();
    a.tab("tab-1", "user_input", { text: "run_command echo again" });
    const req = await a.waitType("$confirm_required", m);
    const r = a.mark();
    a.send({ cmd: "desktop_resync" });
    const again = await a.waitType("$confirm_required", r);
    expect(again).toEqual(req);
    a.tab("tab-1", "confirm_response", { id: req.id, response: { type: "run_once" } });
    await a.waitType("$turn_complete", m);
    expect(results(a.since(m))[0]).toMatchObject({ output: "again\n", ok: true });
  });

  it.each([
    ["cancel", "Plan cancelled"],
    ["refine", "Tell me what to change"],
  ])("starts nothing when the plan is answered with %s", async (verdict, says) => {
    const ev = await turn("plan", () => ({ cmd: "plan_response", response: { type: verdict } }));
    expect(types(ev)).not.toContain("$step_completed");
    expect(text(ev)).toContain(says);
  });
});

describe("endings", () => {
  it.each([
    ["recoverable_error", true],
    ["hard_error", false],
  ])("%s ends the turn with an error event, then completes", async (keyword, recoverable) => {
    const ev = await turn(keyword);
    const t = types(ev);
    expect(ev.find((e) => e.type === "error")).toMatchObject({ recoverable });
    expect(t.indexOf("model.final")).toBeLessThan(t.indexOf("error"));
    expect(t.at(-1)).toBe("$turn_complete");
  });

  it("sends a low and a high warning", async () => {
    const ev = await turn("warning");
    expect(ev.filter((e) => e.type === "warning").map((e) => e.severity)).toEqual(["low", "high"]);
  });

  it("ends a turn on abort, settling the model call and voiding the open request", async () => {
    const m = a.mark();
    a.tab("tab-1", "user_input", { text: "run_command sleep 5" });
    const req = await a.waitType("$confirm_required", m);
    a.tab("tab-1", "abort");
    await a.waitType("$turn_complete", m);
    const ev = a.since(m);
    expect(results(ev)[0]).toMatchObject({ ok: false, output: "aborted by the user" });
    // An answer that comes too late changes nothing and earns no error.
    const late = a.mark();
    a.tab("tab-1", "confirm_response", { id: req.id, response: { type: "run_once" } });
    await a.ask("tab-1", "jobs_list", {}, "$jobs");
    expect(types(a.since(late))).toEqual(["$jobs"]);
  });

  it("kills a running command on abort", async () => {
    await a.ask("tab-1", "settings_save", { editMode: "yolo" }, "$settings");
    const m = a.mark();
    const t0 = Date.now();
    // A command with a child of its own: the whole tree must go, not only the shell.
    a.tab("tab-1", "user_input", { text: "run_command sleep 30.25 & sleep 30.25; wait" });
    await a.waitType("tool.intent", m);
    await expect.poll(() => livingProcesses("sleep 30.25").length).toBeGreaterThan(1);
    a.tab("tab-1", "abort");
    await a.waitType("$turn_complete", m);
    expect(Date.now() - t0).toBeLessThan(5000);
    expect(results(a.since(m))[0]).toMatchObject({ ok: false });
    await expect.poll(() => livingProcesses("sleep 30.25"), { timeout: 2000 }).toEqual([]);
  });

  it("refuses new turns once the session's budget is spent", async () => {
    await a.ask("tab-1", "settings_save", { budgetUsd: 0.000001 }, "$settings");
    try {
      await turn("hello");
      const ev = await turn("hello again");
      expect(ev.find((e) => e.type === "error")).toMatchObject({ recoverable: false, message: expect.stringMatching(/^Budget of \$0\.00 reached/) });
      expect(types(ev)).not.toContain("model.turn.started");
    } finally {
      await a.ask("tab-1", "settings_save", { budgetUsd: null }, "$settings");
    }
  });

  it("confirms an abort even when no turn runs", async () => {
    expect(await a.ask("tab-1", "abort", {}, "$turn_complete")).toEqual({ type: "$turn_complete", tabId: "tab-1" });
  });
});

describe("content for the interface's limits", () => {
  it("streams about 200 KB on long", async () => {
    const answer = text(await turn("long"));
    expect(answer.length).toBeGreaterThan(195_000);
    expect(answer.length).toBeLessThan(260_000);
  });

  it("carries hostile markup in the answer, the reasoning and a tool output", async () => {
    const ev = await turn("hostile");
    const all = [text(ev), text(ev, "reasoning"), results(ev)[0]!.output as string];
    for (const part of all) expect(part).toMatch(/<script>|onerror=/);
    expect(text(ev)).toContain("![remote image](http://203.0.113.5/x.png)");
    expect(text(ev)).toContain("javascript:");
    expect(text(ev)).toContain("data:text/html");
  });
});

describe("side commands", () => {
  it("answers btw without a turn and without touching the session", async () => {
    await turn("hello");
    const m = a.mark();
    a.tab("tab-1", "btw", { text: "what is 2+2?" });
    const ev = await a.waitType("$btw_result", m);
    expect(ev.answer).toContain("what is 2+2?");
    expect(types(a.since(m))).toEqual(["$btw_result"]);
  });

  it("folds the history into a summary that begins with the compaction marker", async () => {
    await turn("hello");
    const before = [...a.events].reverse().find((e) => e.type === "$ctx_breakdown")!.logTokens as number;
    const m = a.mark();
    a.tab("tab-1", "compact_history");
    const ctx = await a.waitType("$ctx_breakdown", m);
    const ev = a.since(m);
    expect(text(ev).startsWith(COMPACTION_SUMMARY_MARKER)).toBe(true);
    expect(ctx.logTokens).toBeLessThan(before);
    expect(types(ev)).not.toContain("$turn_complete");
  });

  it("runs a skill as a turn, with a subagent call for a subagent skill", async () => {
    const m = a.mark();
    a.tab("tab-1", "skill_run", { name: "test-writer", args: "src/a.ts" });
    await a.waitType("$turn_complete", m);
    const ev = a.since(m);
    expect(ev.find((e) => e.type === "tool.intent")).toMatchObject({ name: "subagent" });
    expect(text(ev)).toContain("/test-writer");
    expect((await a.ask("tab-1", "skill_run", { name: "no-such-skill" }, "$error")).message).toBe('skill_run: no skill named "no-such-skill"');
  });

  it("saves a project memory entry and can read it back", async () => {
    const m = a.mark();
    await turn("remember we deploy on Fridays");
    const mem = await a.waitType("$memory", m);
    const entry = (mem.entries as { scope: string; path: string }[]).find((e) => e.scope === "project")!;
    expect(entry.path.startsWith(path.join(workspace, ".veldrane", "memory"))).toBe(true);
    const detail = await a.ask("tab-1", "memory_read", { path: entry.path }, "$memory_detail");
    expect((detail.detail as { body: string }).body).toContain("we deploy on Fridays");
  });
});

/** Live processes of a process group, from /proc (zombies count as ended). */
function groupMembers(pgid: number): number[] {
  const members: number[] = [];
  for (const entry of fs.readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, "utf8");
      const [state, , pgrp] = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      if (Number(pgrp) === pgid && state !== "Z") members.push(Number(entry));
    } catch {
      // Gone while we looked.
    }
  }
  return members;
}
