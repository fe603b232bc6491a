import * as fs from "node:fs";
import * as os from "node:os";
import * as path from "node:path";
import type { ExternalSessionApp, ExternalSessionSource, LoadedSegment } from "../../src/protocol.ts";
import { ensureDir, isSafeName, realpathOr, writeFileAtomic } from "./fs-util.ts";
import { MAX_SESSION_BYTES, type SessionEntry, type SessionStore } from "./session-store.ts";

/**
 * Import of other coding tools' sessions, from where those tools keep them: Claude Code's
 * project logs and Codex's rollouts under the user's home. In fast mode (tests) a sample home
 * inside the data folder stands in for the user's, laid out the same way, so import can be
 * tried and tested without those tools installed. A single file may come from anywhere the
 * user picks; it is imported when it parses as the chosen tool's format.
 */

const LABELS: Record<ExternalSessionSource, string> = { claude: "Claude", codex: "Codex" };
const SOURCES: ExternalSessionSource[] = ["claude", "codex"];
const MAX_TITLE = 80;

export type StoreLocations = Record<ExternalSessionSource, string>;
/** The tools' session stores, or "samples" for the seeded sample home. */
export type ImportStores = StoreLocations | "samples";

/**
 * Where Claude Code and Codex keep their sessions for a user whose home is `userHome`; each
 * tool's own variable (CLAUDE_CONFIG_DIR, CODEX_HOME) moves its folder, as it does for the tool.
 */
export function defaultStores(userHome: string, env: Record<string, string | undefined>): StoreLocations {
  return {
    claude: path.join(env.CLAUDE_CONFIG_DIR?.trim() || path.join(userHome, ".claude"), "projects"),
    codex: path.join(env.CODEX_HOME?.trim() || path.join(userHome, ".codex"), "sessions"),
  };
}

/**
 * `VELDRANE_SIM_IMPORT_HOME` names a home to look in (its tools' variables are not read then);
 * otherwise fast mode uses the samples, and a normal run the user's own home.
 */
export function importStoresFor(env: Record<string, string | undefined>, fast: boolean, userHome = os.homedir()): ImportStores {
  const chosen = env.VELDRANE_SIM_IMPORT_HOME?.trim();
  if (chosen) return defaultStores(path.resolve(chosen), {});
  if (fast) return "samples";
  return defaultStores(userHome, env);
}

export interface ImportCounts {
  imported: number;
  skipped: number;
  failed: number;
}

type Outcome = "imported" | "skipped" | "failed";

export class SessionImporter {
  private readonly stores: StoreLocations;

  constructor(home: string, private readonly sessions: SessionStore, stores: ImportStores) {
    if (stores === "samples") {
      const sampleHome = path.join(home, "external");
      if (!fs.existsSync(sampleHome)) seedSamples(sampleHome);
      this.stores = defaultStores(sampleHome, {});
    } else this.stores = stores;
  }

  storeOf(source: ExternalSessionSource): string {
    return this.stores[source];
  }

  scan(): ExternalSessionApp[] {
    return SOURCES.map((source) => {
      const store = this.storeOf(source);
      const available = isDir(store);
      return { source, label: LABELS[source], available, sessionCount: available ? listSessionFiles(store).length : 0 };
    });
  }

  bulk(sources: ExternalSessionSource[], workspace: string): ImportCounts {
    const counts: ImportCounts = { imported: 0, skipped: 0, failed: 0 };
    for (const source of new Set(sources)) {
      for (const file of listSessionFiles(this.storeOf(source))) {
        counts[this.importFile(source, file, defaultName(source, file), workspace).outcome]++;
      }
    }
    return counts;
  }

  /**
   * One file, named by the user or after the file: an absolute path from anywhere (the user
   * picked it), or a path relative to the tool's store. Whatever is not imported says why.
   */
  single(source: ExternalSessionSource, file: string, name: string | undefined, workspace: string): { counts: ImportCounts; problem?: string } {
    const counts: ImportCounts = { imported: 0, skipped: 0, failed: 0 };
    if (name !== undefined && !isSafeName(name)) {
      counts.failed++;
      return { counts, problem: `import: "${name}" is not a valid session name (letters, digits, ".", "_" and "-" only)` };
    }
    const abs = realpathOr(path.resolve(this.storeOf(source), file));
    const { outcome, problem } = this.importFile(source, abs, name ?? defaultName(source, abs), workspace);
    counts[outcome]++;
    return problem ? { counts, problem: `import: ${problem}` } : { counts };
  }

  private importFile(source: ExternalSessionSource, file: string, name: string, workspace: string): { outcome: Outcome; problem?: string } {
    if (this.sessions.exists(workspace, name)) return { outcome: "skipped", problem: `a session named "${name}" already exists in this workspace` };
    let stat: fs.Stats;
    try {
      stat = fs.statSync(file);
    } catch {
      return { outcome: "failed", problem: `${file} does not exist or cannot be read` };
    }
    // Only plain files: a device or a pipe could be read forever.
    if (!stat.isFile()) return { outcome: "failed", problem: `${file} is not a file` };
    if (stat.size > MAX_SESSION_BYTES) {
      return { outcome: "failed", problem: `${file} is too large to import (${mib(stat.size)}; at most ${mib(MAX_SESSION_BYTES)})` };
    }
    let text: string;
    try {
      text = fs.readFileSync(file, "utf8");
    } catch {
      return { outcome: "failed", problem: `${file} cannot be read` };
    }
    const converted = source === "claude" ? convertClaude(text) : convertCodex(text);
    if (!converted) return { outcome: "failed", problem: `${file} is not a ${LABELS[source]} session file (no line of it could be read)` };
    if (!converted.entries.some((e) => e.kind === "user" || e.kind === "assistant")) {
      return { outcome: "skipped", problem: `${file} holds no ${LABELS[source]} conversation` };
    }
    const meta: SessionEntry = {
      kind: "meta",
      version: 1,
      workspace: path.resolve(workspace),
      createdAt: new Date().toISOString(),
      importedFrom: { source, file },
    };
    if (converted.title) meta.title = converted.title;
    return this.sessions.createWith(workspace, name, [meta, ...converted.entries])
      ? { outcome: "imported" }
      : { outcome: "skipped", problem: `a session named "${name}" already exists in this workspace` };
  }
}

function isDir(p: string): boolean {
  try {
    return fs.statSync(p).isDirectory();
  } catch {
    return false;
  }
}

function mib(bytes: number): string {
  return `${(bytes / 1024 / 1024).toFixed(1)} MiB`;
}

function listSessionFiles(dir: string): string[] {
  const out: string[] = [];
  const walk = (d: string, depth: number) => {
    if (depth > 6) return;
    let items: fs.Dirent[];
    try {
      items = fs.readdirSync(d, { withFileTypes: true });
    } catch {
      return;
    }
    for (const e of items.sort((a, b) => a.name.localeCompare(b.name))) {
      const p = path.join(d, e.name);
      if (e.isDirectory()) walk(p, depth + 1);
      else if (e.isFile() && e.name.endsWith(".jsonl")) out.push(p);
    }
  };
  walk(dir, 0);
  return out;
}

function defaultName(source: ExternalSessionSource, file: string): string {
  const stem = path.basename(file).replace(/\.jsonl?$/, "").replace(/[^A-Za-z0-9_-]+/g, "_").replace(/^[_-]+/, "");
  return `${source}-${stem.slice(0, 60) || "session"}`;
}

interface Converted {
  entries: SessionEntry[];
  title?: string;
}

/** Builds our entries from a sequence of user texts, assistant pieces and tool results. */
class Builder {
  readonly entries: SessionEntry[] = [];
  private current: { turn: number; segments: LoadedSegment[] } | undefined;
  private turn = 0;
  title: string | undefined;

  user(text: string): void {
    if (!text.trim()) return;
    this.flush();
    this.title ??= firstLine(text);
    this.entries.push({ kind: "user", text });
  }

  text(text: string): void {
    if (text.trim()) this.open().segments.push({ kind: "text", text });
  }

  reasoning(text: string): void {
    if (text.trim()) this.open().segments.push({ kind: "reasoning", text });
  }

  tool(callId: string, name: string, args: string): void {
    this.open().segments.push({ kind: "tool", callId, name, args });
  }

  result(callId: string, output: string, ok: boolean): void {
    for (const e of [this.current, ...this.entries]) {
      const segs = e && "segments" in e ? e.segments : [];
      const seg = segs.find((s) => s.kind === "tool" && s.callId === callId);
      if (seg && seg.kind === "tool") {
        seg.result = output;
        seg.ok = ok;
        return;
      }
    }
  }

  done(): SessionEntry[] {
    this.flush();
    // Only completed tool calls are kept, as in our own sessions.
    for (const e of this.entries) {
      if (e.kind === "assistant") e.segments = e.segments.filter((s) => s.kind !== "tool" || s.result !== undefined);
    }
    return this.entries.filter((e) => e.kind !== "assistant" || e.segments.length > 0);
  }

  private open() {
    if (!this.current) this.current = { turn: ++this.turn, segments: [] };
    return this.current;
  }

  private flush(): void {
    if (this.current) this.entries.push({ kind: "assistant", ...this.current });
    this.current = undefined;
  }
}

function firstLine(text: string): string {
  return text.trim().split("\n")[0]!.slice(0, MAX_TITLE);
}

/** Parses JSONL; undefined when not a single line is JSON (a damaged or foreign file). */
function jsonLines(text: string): Record<string, unknown>[] | undefined {
  const out: Record<string, unknown>[] = [];
  let bad = 0;
  for (const line of text.split("\n")) {
    if (!line.trim()) continue;
    try {
      const v = JSON.parse(line);
      if (v && typeof v === "object" && !Array.isArray(v)) out.push(v);
      else bad++;
    } catch {
      bad++;
    }
  }
  return out.length === 0 && bad > 0 ? undefined : out;
}

const str = (v: unknown) => (typeof v === "string" ? v : undefined);
const obj = (v: unknown) => (v && typeof v === "object" && !Array.isArray(v) ? (v as Record<string, unknown>) : undefined);
const arr = (v: unknown) => (Array.isArray(v) ? v : []);

/** Claude's project logs: one object per line with `type` user/assistant/summary and a `message`. */
export function convertClaude(text: string): Converted | undefined {
  const lines = jsonLines(text);
  if (!lines) return undefined;
  const b = new Builder();
  let summary: string | undefined;
  for (const line of lines) {
    if (line.type === "summary") summary ??= str(line.summary);
    const message = obj(line.message);
    if (!message) continue;
    const content = message.content;
    if (line.type === "user") {
      if (typeof content === "string") b.user(content);
      for (const part of arr(content).map(obj)) {
        if (part?.type === "text") b.user(str(part.text) ?? "");
        if (part?.type === "tool_result") {
          const out = typeof part.content === "string" ? part.content : arr(part.content).map((c) => str(obj(c)?.text) ?? "").join("");
          b.result(str(part.tool_use_id) ?? "", out, part.is_error !== true);
        }
      }
    } else if (line.type === "assistant") {
      if (typeof content === "string") b.text(content);
      for (const part of arr(content).map(obj)) {
        if (part?.type === "text") b.text(str(part.text) ?? "");
        if (part?.type === "thinking") b.reasoning(str(part.thinking) ?? "");
        if (part?.type === "tool_use") b.tool(str(part.id) ?? "", str(part.name) ?? "tool", JSON.stringify(part.input ?? {}));
      }
    }
  }
  const entries = b.done();
  return { entries, title: summary?.slice(0, MAX_TITLE) ?? b.title };
}

const CODEX_ITEM_TYPES = new Set(["message", "reasoning", "function_call", "function_call_output"]);
const CODEX_CONTEXT_BLOCK = /^\s*<(environment_context|user_instructions)>/;

/** Codex rollouts: `response_item` lines carrying messages, function calls and their outputs. */
export function convertCodex(text: string): Converted | undefined {
  const lines = jsonLines(text);
  if (!lines) return undefined;
  const b = new Builder();
  for (const line of lines) {
    // Newer rollouts wrap each item in a `response_item` line; older ones wrote the items bare.
    const p = line.type === "response_item" ? obj(line.payload) : CODEX_ITEM_TYPES.has(str(line.type) ?? "") ? line : undefined;
    if (!p) continue;
    const texts = arr(p.content).map((c) => str(obj(c)?.text) ?? "").join("");
    if (p.type === "message" && p.role === "user") {
      // Codex hands the model its environment and instructions as user messages; they are not the user's words.
      if (!CODEX_CONTEXT_BLOCK.test(texts)) b.user(texts);
    }
    else if (p.type === "message" && p.role === "assistant") b.text(texts);
    else if (p.type === "reasoning") b.reasoning(arr(p.summary).map((c) => str(obj(c)?.text) ?? "").join("\n"));
    else if (p.type === "function_call") b.tool(str(p.call_id) ?? "", str(p.name) ?? "tool", str(p.arguments) ?? "{}");
    else if (p.type === "function_call_output") {
      const out = obj(p.output);
      b.result(str(p.call_id) ?? "", str(p.output) ?? str(out?.content) ?? "", out?.success !== false);
    }
  }
  return { entries: b.done(), title: b.title };
}

/** A home holding a few sessions of each tool where the tool itself would keep them. */
function seedSamples(home: string): void {
  const stores = defaultStores(home, {});
  const claude = path.join(stores.claude, "-home-user-demo");
  const codex = path.join(stores.codex, "2025", "01", "30");
  ensureDir(claude);
  ensureDir(codex);
  const lines = (...objs: unknown[]) => objs.map((o) => JSON.stringify(o)).join("\n") + "\n";
  writeFileAtomic(
    path.join(claude, "3f2a9c1e-readme-fix.jsonl"),
    lines(
      { type: "summary", summary: "Fix the README install steps" },
      { type: "user", message: { role: "user", content: "The install steps in README.md are outdated, can you fix them?" } },
      {
        type: "assistant",
        message: {
          role: "assistant",
          content: [
            { type: "text", text: "Let me read the README first." },
            { type: "tool_use", id: "toolu_01", name: "Read", input: { file_path: "README.md" } },
          ],
        },
      },
      { type: "user", message: { role: "user", content: [{ type: "tool_result", tool_use_id: "toolu_01", content: "# Demo\n\nnpm i -g demo@1\n" }] } },
      { type: "assistant", message: { role: "assistant", content: [{ type: "text", text: "The steps now use `npm install` and Node 20." }] } },
    ),
  );
  writeFileAtomic(
    path.join(claude, "8b7d0e44-flaky-test.jsonl"),
    lines(
      { type: "user", message: { role: "user", content: "Why does the date test fail at midnight?" } },
      { type: "assistant", message: { role: "assistant", content: [{ type: "text", text: "It compares local and UTC dates; pin the time zone in the test." }] } },
    ),
  );
  // A damaged file, as real stores sometimes hold: its import is counted as failed.
  writeFileAtomic(path.join(claude, "c0ffee00-damaged.jsonl"), '{"type":"user","message":\n<<<truncated>>>\n');
  writeFileAtomic(
    path.join(codex, "rollout-2025-01-30T10-00-00-5e1d.jsonl"),
    lines(
      { type: "session_meta", payload: { id: "5e1d", cwd: "/home/user/demo", timestamp: "2025-01-30T10:00:00Z" } },
      { type: "response_item", payload: { type: "message", role: "user", content: [{ type: "input_text", text: "List the TODO comments in src/" }] } },
      { type: "response_item", payload: { type: "function_call", name: "shell", arguments: '{"command":["grep","-rn","TODO","src"]}', call_id: "call_1" } },
      { type: "response_item", payload: { type: "function_call_output", call_id: "call_1", output: "src/app.ts:42: // TODO: retry on 429\n" } },
      { type: "response_item", payload: { type: "message", role: "assistant", content: [{ type: "output_text", text: "One TODO: src/app.ts:42 asks for a retry on HTTP 429." }] } },
    ),
  );
  writeFileAtomic(
    path.join(codex, "rollout-2025-01-30T11-30-00-9a0b.jsonl"),
    lines(
      { type: "session_meta", payload: { id: "9a0b", cwd: "/home/user/demo", timestamp: "2025-01-30T11:30:00Z" } },
      { type: "response_item", payload: { type: "message", role: "user", content: [{ type: "input_text", text: "Rename getCwd to currentDir everywhere" }] } },
      { type: "response_item", payload: { type: "message", role: "assistant", content: [{ type: "output_text", text: "Renamed in 3 files; the tests pass." }] } },
    ),
  );
}
