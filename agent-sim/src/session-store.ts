import { createHash } from "node:crypto";
import * as fs from "node:fs";
import * as path from "node:path";
import type { Carryover, LoadedMessage, LoadedSegment, SessionInfo } from "../../src/protocol.ts";
import { CommandError } from "./command-fields.ts";
import { ensureDir, isSafeName, writeFileAtomic } from "./fs-util.ts";

/** One line of a session file. */
export type SessionEntry =
  | { kind: "meta"; version: 1; workspace: string; createdAt: string; title?: string; importedFrom?: { source: string; file: string } }
  | { kind: "user"; text: string }
  | { kind: "assistant"; turn: number; segments: LoadedSegment[] }
  | { kind: "usage"; costUsd: number; cacheHitTokens: number; cacheMissTokens: number; completionTokens: number };

type MetaEntry = Extract<SessionEntry, { kind: "meta" }>;

export type LoadOutcome =
  | { kind: "loaded"; messages: LoadedMessage[]; carryover: Carryover; lastTurn: number }
  | { kind: "empty"; sizeBytes: number }
  | { kind: "too_large"; sizeBytes: number }
  | { kind: "missing" };

export const MAX_TITLE_CHARS = 200;
/**
 * The largest session file that is read whole (to load, or to count its messages); a bigger
 * one would hold the agent up and fill its memory. Its meta line is still read for the list.
 */
export const MAX_SESSION_BYTES = 64 * 1024 * 1024;
/** How much of an oversized file is read to find its meta line. */
const HEAD_BYTES = 64 * 1024;

/**
 * Saved conversations as JSONL files, one folder per workspace. Every name that reaches a
 * path here has passed `isSafeName`, so no session can be read or written outside its folder.
 */
export class SessionStore {
  private readonly root: string;

  constructor(home: string, private readonly maxBytes = MAX_SESSION_BYTES) {
    this.root = path.join(home, "sessions");
    ensureDir(this.root);
  }

  /** The folder of one workspace: readable name plus a hash, so equal base names never mix. */
  folderOf(workspace: string): string {
    const hash = createHash("sha256").update(path.resolve(workspace)).digest("hex").slice(0, 12);
    const base = path.basename(workspace).replace(/[^A-Za-z0-9_-]+/g, "_").slice(0, 40) || "root";
    return path.join(this.root, `${base}-${hash}`);
  }

  exists(workspace: string, name: string): boolean {
    return fs.existsSync(this.fileOf(workspace, name));
  }

  list(workspace: string): SessionInfo[] {
    const dir = this.folderOf(workspace);
    let names: string[];
    try {
      names = fs.readdirSync(dir).filter((f) => f.endsWith(".jsonl")).map((f) => f.slice(0, -6));
    } catch {
      return [];
    }
    const items: { info: SessionInfo; mtimeMs: number }[] = [];
    for (const name of names) {
      if (!isSafeName(name)) continue;
      const file = path.join(dir, `${name}.jsonl`);
      let stat: fs.Stats;
      try {
        stat = fs.statSync(file);
      } catch {
        continue;
      }
      const oversized = stat.size > this.maxBytes;
      // An oversized file is listed by its meta line alone; it cannot be opened anyway.
      const { meta, entries } = parseFile(oversized ? readHead(file) : readText(file));
      const info: SessionInfo = {
        name,
        messageCount: oversized ? 0 : entries.filter((e) => e.kind === "user" || e.kind === "assistant").length,
        mtime: stat.mtime.toISOString(),
      };
      if (meta?.title) info.summary = meta.title;
      if (!meta) info.workspaceStatus = "legacy_missing_meta";
      else if (path.resolve(meta.workspace) === path.resolve(workspace)) info.workspaceStatus = "matched";
      items.push({ info, mtimeMs: stat.mtimeMs });
    }
    items.sort((a, b) => b.mtimeMs - a.mtimeMs || b.info.name.localeCompare(a.info.name));
    return items.map((i) => i.info);
  }

  /** A new session named "desktop-" + the stamp, with "-2", "-3"… when the minute is taken. */
  create(workspace: string, stamp: string, createdAt: string): string {
    ensureDir(this.folderOf(workspace));
    const base = `desktop-${stamp}`;
    for (let n = 1; ; n++) {
      const name = n === 1 ? base : `${base}-${n}`;
      const meta: SessionEntry = { kind: "meta", version: 1, workspace: path.resolve(workspace), createdAt };
      try {
        // "wx" makes the existence check and the creation one step.
        fs.writeFileSync(this.fileOf(workspace, name), JSON.stringify(meta) + "\n", { flag: "wx" });
        return name;
      } catch (err) {
        if ((err as NodeJS.ErrnoException).code !== "EEXIST") throw err;
      }
    }
  }

  /** Writes a complete session under a new name; false when the name is taken. */
  createWith(workspace: string, name: string, entries: SessionEntry[]): boolean {
    ensureDir(this.folderOf(workspace));
    try {
      fs.writeFileSync(this.fileOf(workspace, name), entries.map((e) => JSON.stringify(e) + "\n").join(""), { flag: "wx" });
      return true;
    } catch (err) {
      if ((err as NodeJS.ErrnoException).code === "EEXIST") return false;
      throw err;
    }
  }

  append(workspace: string, name: string, entries: SessionEntry[]): void {
    if (entries.length === 0) return;
    fs.appendFileSync(this.fileOf(workspace, name), entries.map((e) => JSON.stringify(e) + "\n").join(""));
  }

  load(workspace: string, name: string): LoadOutcome {
    const file = this.fileOf(workspace, name);
    let text: string;
    try {
      const { size } = fs.statSync(file);
      if (size > this.maxBytes) return { kind: "too_large", sizeBytes: size };
      text = fs.readFileSync(file, "utf8");
    } catch {
      return { kind: "missing" };
    }
    const { entries } = parseFile(text);
    const messages: LoadedMessage[] = [];
    const carryover: Carryover = { totalCostUsd: 0, cacheHitTokens: 0, cacheMissTokens: 0, totalCompletionTokens: 0 };
    let lastTurn = 0;
    for (const e of entries) {
      if (e.kind === "user") messages.push({ kind: "user", text: e.text });
      else if (e.kind === "assistant") {
        messages.push({ kind: "assistant", turn: e.turn, segments: e.segments });
        lastTurn = Math.max(lastTurn, e.turn);
      } else if (e.kind === "usage") {
        carryover.totalCostUsd += e.costUsd;
        carryover.cacheHitTokens += e.cacheHitTokens;
        carryover.cacheMissTokens += e.cacheMissTokens;
        carryover.totalCompletionTokens! += e.completionTokens;
      }
    }
    if (messages.length === 0) return { kind: "empty", sizeBytes: Buffer.byteLength(text) };
    carryover.totalCostUsd = Math.round(carryover.totalCostUsd * 1e8) / 1e8;
    return { kind: "loaded", messages, carryover, lastTurn };
  }

  /** Sets or clears (empty text) the title; false when the session does not exist. */
  rename(workspace: string, name: string, title: string): boolean {
    return this.rewrite(workspace, name, (lines, meta) => {
      const next: MetaEntry = meta ?? {
        kind: "meta", version: 1, workspace: path.resolve(workspace), createdAt: new Date(0).toISOString(),
      };
      if (title === "") delete next.title;
      else next.title = title;
      const at = metaIndex(lines);
      return at >= 0 ? lines.map((l, i) => (i === at ? JSON.stringify(next) : l)) : [JSON.stringify(next), ...lines];
    });
  }

  delete(workspace: string, name: string): boolean {
    const file = this.fileOf(workspace, name);
    if (!fs.existsSync(file)) return false;
    fs.rmSync(file);
    return true;
  }

  /**
   * Cuts the session back to just before its last user message and returns that message, or
   * undefined when it has none. Lines that do not parse stay where they were.
   */
  cutBeforeLastUser(workspace: string, name: string): string | undefined {
    let text: string | undefined;
    this.rewrite(workspace, name, (lines) => {
      for (let i = lines.length - 1; i >= 0; i--) {
        const e = parseLine(lines[i]!);
        if (e?.kind === "user") {
          text = e.text;
          return lines.slice(0, i);
        }
      }
      return lines;
    });
    return text;
  }

  fileOf(workspace: string, name: string): string {
    if (!isSafeName(name)) throw new Error(`not a valid session name: ${name}`);
    return path.join(this.folderOf(workspace), `${name}.jsonl`);
  }

  private rewrite(workspace: string, name: string, change: (lines: string[], meta: MetaEntry | undefined) => string[]): boolean {
    const file = this.fileOf(workspace, name);
    let text: string;
    try {
      if (fs.statSync(file).size > this.maxBytes) throw new SessionTooLarge(name, this.maxBytes);
      text = fs.readFileSync(file, "utf8");
    } catch (err) {
      if (err instanceof SessionTooLarge) throw err;
      return false;
    }
    const lines = text.split("\n").filter((l) => l.trim() !== "");
    const { meta } = parseFile(text);
    const next = change(lines, meta);
    writeFileAtomic(file, next.map((l) => l + "\n").join(""));
    return true;
  }
}

/** A session file too large to be read whole; nothing of it was changed. */
export class SessionTooLarge extends CommandError {
  constructor(name: string, maxBytes: number) {
    super(`the session file "${name}" is larger than ${Math.round(maxBytes / 1024 / 1024)} MiB and cannot be changed`);
  }
}

function metaIndex(lines: string[]): number {
  return lines.findIndex((l) => parseLine(l)?.kind === "meta");
}

function readText(file: string): string {
  try {
    return fs.readFileSync(file, "utf8");
  } catch {
    return "";
  }
}

function readHead(file: string): string {
  let fd: number | undefined;
  try {
    fd = fs.openSync(file, "r");
    const buf = Buffer.alloc(HEAD_BYTES);
    const n = fs.readSync(fd, buf, 0, HEAD_BYTES, 0);
    // The last line may be cut: only whole lines count.
    const text = buf.subarray(0, n).toString("utf8");
    return text.slice(0, text.lastIndexOf("\n") + 1);
  } catch {
    return "";
  } finally {
    if (fd !== undefined) fs.closeSync(fd);
  }
}

function parseFile(text: string): { meta?: MetaEntry; entries: SessionEntry[] } {
  const entries: SessionEntry[] = [];
  let meta: MetaEntry | undefined;
  for (const line of text.split("\n")) {
    const e = parseLine(line);
    if (!e) continue;
    if (e.kind === "meta") meta ??= e;
    else entries.push(e);
  }
  return { meta, entries };
}

/** One line, checked field by field; anything malformed counts as no entry. */
export function parseLine(line: string): SessionEntry | undefined {
  if (line.trim() === "") return undefined;
  let v: Record<string, unknown>;
  try {
    v = JSON.parse(line);
  } catch {
    return undefined;
  }
  if (typeof v !== "object" || v === null) return undefined;
  switch (v.kind) {
    case "meta":
      return typeof v.workspace === "string" ? (v as MetaEntry) : undefined;
    case "user":
      return typeof v.text === "string" ? { kind: "user", text: v.text } : undefined;
    case "assistant": {
      if (typeof v.turn !== "number" || !Array.isArray(v.segments)) return undefined;
      const segments = v.segments.map(checkSegment);
      if (segments.some((s) => s === undefined)) return undefined;
      return { kind: "assistant", turn: v.turn, segments: segments as LoadedSegment[] };
    }
    case "usage": {
      const n = (x: unknown) => (typeof x === "number" && Number.isFinite(x) ? x : 0);
      return {
        kind: "usage",
        costUsd: n(v.costUsd),
        cacheHitTokens: n(v.cacheHitTokens),
        cacheMissTokens: n(v.cacheMissTokens),
        completionTokens: n(v.completionTokens),
      };
    }
    default:
      return undefined;
  }
}

function checkSegment(s: unknown): LoadedSegment | undefined {
  if (typeof s !== "object" || s === null) return undefined;
  const seg = s as Record<string, unknown>;
  if ((seg.kind === "text" || seg.kind === "reasoning") && typeof seg.text === "string")
    return { kind: seg.kind, text: seg.text };
  if (seg.kind === "tool" && typeof seg.callId === "string" && typeof seg.name === "string" && typeof seg.args === "string") {
    const out: LoadedSegment = { kind: "tool", callId: seg.callId, name: seg.name, args: seg.args };
    if (typeof seg.result === "string") out.result = seg.result;
    if (typeof seg.ok === "boolean") out.ok = seg.ok;
    return out;
  }
  return undefined;
}
