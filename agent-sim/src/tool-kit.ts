import * as fs from "node:fs";
import * as path from "node:path";
import { derivePrefix } from "../../packages/core-utils/src/derive-prefix.ts";
import type { ApprovalPrompt, ConfirmationChoice, EditMode } from "../../src/protocol.ts";
import { commandDecision, outsideDecision, writeDecision } from "./approval-policy.ts";
import { diffFile, formatEditResult, formatMultiEditResult, type FileDiff } from "./edit-result.ts";
import { ensureDir, realpathOr, resolveInside } from "./fs-util.ts";
import type { JobManager } from "./jobs.ts";
import type { SettingsStore } from "./settings-store.ts";
import { runShellCommand } from "./shell-command.ts";
import type { ToolOutcome, Turn } from "./turn.ts";

const MAX_READ_BYTES = 200 * 1024;

/** What the tools need from their tab. */
export interface ToolEnv {
  readonly workspace: string;
  readonly editMode: EditMode;
  readonly settings: SettingsStore;
  readonly jobs: JobManager;
  readonly sessionLabel: string;
  /** True while a plan the user approved runs: it lifts the plan mode's ban on writes. */
  planApproved?(): boolean;
}

export interface EditRequest {
  path: string;
  oldText: string;
  newText: string;
}

type Located = { ok: true; abs: string; display: string } | { ok: false; outcome: ToolOutcome };

/**
 * The interpreted tools, done for real in the tab's workspace under the edit mode's rules:
 * files are read and written, commands run with /bin/sh, background jobs are started.
 */
export class ToolKit {
  constructor(private readonly turn: Turn, private readonly env: ToolEnv) {}

  // ---- announced calls, for the scripted model ------------------------------------

  readFile(p: string): Promise<ToolOutcome> {
    return this.turn.tool("read_file", { path: p }, () => this.read(p));
  }

  writeFile(p: string, content: string): Promise<ToolOutcome> {
    return this.turn.tool("write_file", { path: p, content }, () => this.write(p, content));
  }

  /** Replaces the first `oldText` by `newText`; an empty `oldText` appends `newText`. */
  editFile(p: string, oldText: string, newText: string): Promise<ToolOutcome> {
    return this.turn.tool("edit_file", { path: p, old_string: oldText, new_string: newText }, () => this.edit(p, oldText, newText));
  }

  multiEdit(edits: EditRequest[]): Promise<ToolOutcome> {
    const args = { edits: edits.map((e) => ({ path: e.path, old_string: e.oldText, new_string: e.newText })) };
    return this.turn.tool("multi_edit", args, () => this.editMany(edits));
  }

  runCommand(command: string): Promise<ToolOutcome> {
    return this.turn.tool("run_command", { command }, () => this.command(command));
  }

  runBackground(command: string): Promise<ToolOutcome> {
    return this.turn.tool("run_background", { command }, () => this.background(command));
  }

  // ---- the work itself, for calls already announced --------------------------------

  async read(p: string): Promise<ToolOutcome> {
    const at = await this.locate(p, "read", "read_file");
    if (!at.ok) return at.outcome;
    try {
      const stat = fs.statSync(at.abs);
      if (stat.isDirectory()) return fail(`${at.display} is a directory`);
      const fd = fs.openSync(at.abs, "r");
      try {
        const buf = Buffer.alloc(Math.min(stat.size, MAX_READ_BYTES));
        fs.readSync(fd, buf, 0, buf.length, 0);
        const more = stat.size > MAX_READ_BYTES ? `\n…(${stat.size - MAX_READ_BYTES} more bytes not shown)` : "";
        return { output: buf.toString("utf8") + more, ok: true };
      } finally {
        fs.closeSync(fd);
      }
    } catch (err) {
      return fail(describe(err, at.display));
    }
  }

  async write(p: string, content: string): Promise<ToolOutcome> {
    const at = await this.locate(p, "write", "write_file");
    if (!at.ok) return at.outcome;
    try {
      ensureDir(path.dirname(at.abs));
      fs.writeFileSync(at.abs, content);
      const lines = content === "" ? 0 : content.split("\n").length - (content.endsWith("\n") ? 1 : 0);
      return { output: `wrote ${at.display} (${lines} line${lines === 1 ? "" : "s"}, ${Buffer.byteLength(content)} bytes)`, ok: true };
    } catch (err) {
      return fail(describe(err, at.display));
    }
  }

  async edit(p: string, oldText: string, newText: string): Promise<ToolOutcome> {
    const done = await this.applyEdit(p, oldText, newText, "edit_file");
    return "outcome" in done ? done.outcome : { output: formatEditResult(done.diff), ok: true };
  }

  async editMany(edits: EditRequest[]): Promise<ToolOutcome> {
    const diffs: FileDiff[] = [];
    for (const e of edits) {
      const done = await this.applyEdit(e.path, e.oldText, e.newText, "multi_edit");
      if ("outcome" in done) return diffs.length > 0 ? { output: `${formatMultiEditResult(diffs)}\n${done.outcome.output}`, ok: false } : done.outcome;
      diffs.push(done.diff);
    }
    return { output: formatMultiEditResult(diffs), ok: true };
  }

  async command(command: string): Promise<ToolOutcome> {
    const refused = await this.approveCommand("run_command", command);
    if (refused) return refused;
    const r = await runShellCommand(command, this.env.workspace, this.turn.signal);
    return { output: r.output, ok: r.ok };
  }

  async background(command: string): Promise<ToolOutcome> {
    const refused = await this.approveCommand("run_background", command);
    if (refused) return refused;
    const job = this.env.jobs.start(command, this.env.workspace, this.env.sessionLabel);
    if (job.spawnError) return fail(`job #${job.id} failed to start: ${job.spawnError}`);
    return { output: `started job #${job.id} (pid ${job.pid ?? "?"}): ${command}`, ok: true };
  }

  /** Undefined when the command may run; otherwise the outcome that replaces running it. */
  private async approveCommand(kind: "run_command" | "run_background", command: string): Promise<ToolOutcome | undefined> {
    if (commandDecision(this.env.editMode, command, this.env.settings.current.allowedCommands) === "run") return undefined;
    const prefix = derivePrefix(command);
    const background = kind === "run_background";
    const prompt: ApprovalPrompt = {
      kind: background ? "background" : "shell",
      tone: background ? "accent" : "warn",
      title: background ? "Start a background job" : "Run a shell command",
      subtitle: `in ${this.env.workspace}`,
      preview: command,
      actions: [
        { kind: "allow_once", label: background ? "Start once" : "Run once" },
        { kind: "allow_always", label: `Always allow "${prefix}"` },
        { kind: "reject", label: "Reject" },
      ],
      data: { prefix },
    };
    const answer = await this.turn.confirmCommand(kind, command, prompt);
    return this.applyAnswer(answer, (p) => this.env.settings.allowCommand(p), "command rejected by the user");
  }

  private async applyEdit(p: string, oldText: string, newText: string, tool: string): Promise<{ diff: FileDiff } | { outcome: ToolOutcome }> {
    const at = await this.locate(p, "write", tool);
    if (!at.ok) return { outcome: at.outcome };
    let before: string;
    try {
      before = fs.readFileSync(at.abs, "utf8");
    } catch (err) {
      return { outcome: fail(describe(err, at.display)) };
    }
    let after: string;
    if (oldText === "") {
      after = before + (before === "" || before.endsWith("\n") ? "" : "\n") + newText;
    } else {
      const where = before.indexOf(oldText);
      if (where < 0) return { outcome: fail(`${at.display}: the text to replace was not found`) };
      after = before.slice(0, where) + newText + before.slice(where + oldText.length);
    }
    try {
      fs.writeFileSync(at.abs, after);
    } catch (err) {
      return { outcome: fail(describe(err, at.display)) };
    }
    return { diff: diffFile(at.display, before, after) };
  }

  /**
   * Resolves a tool path. Inside the workspace the edit mode decides about writes; outside it
   * the user is asked (unless yolo or an always-allowed prefix says otherwise).
   */
  private async locate(p: string, intent: "read" | "write", tool: string): Promise<Located> {
    const ws = this.env.workspace;
    const inside = resolveInside(ws, p);
    const display = p;
    if (inside) {
      if (intent === "write" && writeDecision(this.env.editMode) === "refuse" && !this.env.planApproved?.())
        return { ok: false, outcome: fail("refused: the plan mode writes no files; approve a plan or switch the edit mode") };
      return { ok: true, abs: inside, display };
    }
    // Asked about and checked by its real place, so a link cannot hide where it leads.
    const abs = realpathOr(path.resolve(ws, p));
    const decision = outsideDecision(this.env.editMode, intent, abs, this.env.settings.current.allowedPaths);
    if (decision === "refuse") return { ok: false, outcome: fail(`refused: ${abs} is outside the workspace and the plan mode writes nothing`) };
    if (decision === "run") return { ok: true, abs, display };
    const dir = `${path.dirname(abs)}/`;
    const prompt: ApprovalPrompt = {
      kind: "path_access",
      tone: intent === "write" ? "danger" : "warn",
      title: intent === "write" ? "Write outside the workspace" : "Read outside the workspace",
      subtitle: `${tool} wants to ${intent} ${abs}`,
      preview: abs,
      actions: [
        { kind: "allow_once", label: intent === "write" ? "Allow write" : "Allow read" },
        { kind: "allow_always", label: `Always allow ${dir}` },
        { kind: "reject", label: "Reject" },
      ],
      data: { prefix: dir, intent },
      meta: { sandboxRoot: ws },
    };
    const answer = await this.turn.pathAccess(abs, intent, tool, ws, dir, prompt);
    const refused = this.applyAnswer(answer, (prefix) => this.env.settings.allowPath(prefix), `access to ${abs} rejected by the user`);
    return refused ? { ok: false, outcome: refused } : { ok: true, abs, display };
  }

  private applyAnswer(answer: ConfirmationChoice, remember: (prefix: string) => void, deniedText: string): ToolOutcome | undefined {
    if (answer.type === "deny") return fail(deniedText);
    if (answer.type === "always_allow") remember(answer.prefix);
    return undefined;
  }
}

function fail(output: string): ToolOutcome {
  return { output, ok: false };
}

function describe(err: unknown, p: string): string {
  const code = (err as NodeJS.ErrnoException).code;
  if (code === "ENOENT") return `${p}: no such file`;
  if (code === "EACCES") return `${p}: permission denied`;
  return `${p}: ${(err as Error).message}`;
}
