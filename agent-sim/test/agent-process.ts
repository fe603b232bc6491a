import { spawn, type ChildProcessWithoutNullStreams } from "node:child_process";
import * as fs from "node:fs";
import * as os from "node:os";
import * as path from "node:path";
import { fileURLToPath } from "node:url";

export const AGENT_JS = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../dist/index.js");
export const TEST_KEY = "sk-test-0123456789abcdef";

export type Event = Record<string, unknown> & { type: string; tabId?: string };

/** A fresh data folder and workspace for one test. */
export function makeDirs(): { home: string; workspace: string; cleanup: () => void } {
  const base = fs.mkdtempSync(path.join(os.tmpdir(), "veldrane-sim-test-"));
  const home = path.join(base, "home");
  const workspace = path.join(base, "ws");
  fs.mkdirSync(workspace);
  return { home, workspace: fs.realpathSync(workspace), cleanup: () => fs.rmSync(base, { recursive: true, force: true }) };
}

export interface StartOptions {
  home: string;
  workspace: string;
  /** Seed a model key so the tabs start ready (default true). */
  withKey?: boolean;
  env?: Record<string, string>;
}

/**
 * The built agent as a child process in fast mode: lines go in, events are collected, and
 * tests wait for the events they expect.
 */
export class AgentProcess {
  readonly events: Event[] = [];
  readonly stderr: string[] = [];
  readonly rawStdout: string[] = [];
  private readonly child: ChildProcessWithoutNullStreams;
  private readonly waiters: { from: number; pred: (e: Event) => boolean; resolve: (e: Event) => void }[] = [];
  readonly exited: Promise<{ code: number | null; at: number }>;

  constructor(opts: StartOptions) {
    const env: Record<string, string> = { ...(process.env as Record<string, string>), VELDRANE_SIM_FAST: "1", ...opts.env };
    delete env.VELDRANE_SIM_API_KEY;
    if (opts.withKey !== false) env.VELDRANE_SIM_API_KEY = TEST_KEY;
    this.child = spawn(process.execPath, [AGENT_JS, "desktop", "--home", opts.home], { cwd: opts.workspace, env });
    let buf = "";
    this.child.stdout.setEncoding("utf8").on("data", (chunk: string) => {
      buf += chunk;
      let nl: number;
      while ((nl = buf.indexOf("\n")) >= 0) {
        const line = buf.slice(0, nl);
        buf = buf.slice(nl + 1);
        this.rawStdout.push(line);
        const event = JSON.parse(line) as Event;
        this.events.push(event);
        this.check();
      }
    });
    let errBuf = "";
    this.child.stderr.setEncoding("utf8").on("data", (chunk: string) => {
      errBuf += chunk;
      const lines = errBuf.split("\n");
      errBuf = lines.pop()!;
      this.stderr.push(...lines);
    });
    this.exited = new Promise((resolve) => this.child.on("exit", (code) => resolve({ code, at: Date.now() })));
  }

  get pid(): number {
    return this.child.pid!;
  }

  send(command: Record<string, unknown>): void {
    this.child.stdin.write(`${JSON.stringify(command)}\n`);
  }

  sendRaw(line: string): void {
    this.child.stdin.write(`${line}\n`);
  }

  /** A tab command, `tabId` first as the interface sends it. */
  tab(tabId: string, cmd: string, fields: Record<string, unknown> = {}): void {
    this.send({ tabId, cmd, ...fields });
  }

  /** Events from now on. */
  mark(): number {
    return this.events.length;
  }

  since(mark: number): Event[] {
    return this.events.slice(mark);
  }

  /** The first event at or after `from` that matches. */
  waitFor(pred: (e: Event) => boolean, from = 0, timeoutMs = 8000): Promise<Event> {
    const found = this.events.slice(from).find(pred);
    if (found) return Promise.resolve(found);
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => {
        reject(new Error(`timed out; last events: ${this.events.slice(-8).map((e) => e.type).join(", ")}; stderr: ${this.stderr.slice(-3).join(" | ")}`));
      }, timeoutMs);
      this.waiters.push({ from, pred, resolve: (e) => (clearTimeout(timer), resolve(e)) });
    });
  }

  waitType(type: string, from = 0, tabId?: string): Promise<Event> {
    return this.waitFor((e) => e.type === type && (tabId === undefined || e.tabId === tabId), from);
  }

  /** Sends a command and resolves with the first answer of `type` that follows it. */
  async ask(tabId: string, cmd: string, fields: Record<string, unknown>, type: string): Promise<Event> {
    const m = this.mark();
    this.tab(tabId, cmd, fields);
    return this.waitType(type, m, tabId);
  }

  /**
   * Sends a message to tab-1 and answers each approval request with what `reply` gives (a
   * command and its response) until the turn completes; resolves with the turn's events.
   */
  async turn(text: string, reply: (e: Event) => Record<string, unknown> | undefined = () => undefined, timeoutMs = 8000): Promise<Event[]> {
    const m = this.mark();
    this.tab("tab-1", "user_input", { text });
    let seen = m;
    for (;;) {
      const e = await this.waitFor((x) => x.type === "$turn_complete" || x.type.endsWith("_required"), seen, timeoutMs);
      seen = this.events.indexOf(e) + 1;
      if (e.type === "$turn_complete") return this.since(m);
      const r = reply(e);
      if (r) this.tab("tab-1", r.cmd as string, { id: e.id, response: r.response });
    }
  }

  /** Waits until the agent has announced its tabs at start. */
  async ready(): Promise<void> {
    await this.waitType("$jobs");
  }

  /** Closes standard input and waits for the exit. */
  async close(): Promise<{ code: number | null; ms: number }> {
    const t0 = Date.now();
    this.child.stdin.end();
    const { code, at } = await this.exited;
    return { code, ms: at - t0 };
  }

  kill(): void {
    this.child.kill("SIGKILL");
  }

  private check(): void {
    for (let i = this.waiters.length - 1; i >= 0; i--) {
      const w = this.waiters[i]!;
      const hit = this.events.slice(w.from).find(w.pred);
      if (hit) {
        this.waiters.splice(i, 1);
        w.resolve(hit);
      }
    }
  }
}

export function types(events: Event[]): string[] {
  return events.map((e) => e.type);
}

/** Living processes whose command line contains `needle` (zombies excluded). */
export function livingProcesses(needle: string): number[] {
  const found: number[] = [];
  for (const entry of fs.readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const cmdline = fs.readFileSync(`/proc/${entry}/cmdline`, "utf8").replace(/\0/g, " ");
      const stat = fs.readFileSync(`/proc/${entry}/stat`, "utf8");
      const state = stat.slice(stat.lastIndexOf(")") + 2).split(" ")[0];
      if (cmdline.includes(needle) && state !== "Z" && state !== "X") found.push(Number(entry));
    } catch {
      /* gone meanwhile */
    }
  }
  return found;
}
