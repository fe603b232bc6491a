import * as fs from "node:fs";
import * as path from "node:path";
import { resolveInside } from "./fs-util.ts";

export const MAX_MENTION_RESULTS = 50;
const SKIPPED_DIRS = new Set([".git", "node_modules"]);
const PREVIEW_LINES = 20;
const PREVIEW_READ_BYTES = 64 * 1024;
/** Beyond this many entries visited a name search stops, so a huge tree cannot stall the agent. */
const MAX_VISITED = 20_000;

/** A workspace-relative path with forward slashes; folders end with "/". */
function rel(root: string, abs: string, isDir: boolean): string {
  const r = path.relative(root, abs).split(path.sep).join("/");
  return isDir ? `${r}/` : r;
}

function entries(dir: string): fs.Dirent[] {
  try {
    return fs
      .readdirSync(dir, { withFileTypes: true })
      .filter((e) => !(e.isDirectory() && SKIPPED_DIRS.has(e.name)))
      .sort((a, b) => Number(b.isDirectory()) - Number(a.isDirectory()) || a.name.localeCompare(b.name));
  } catch {
    return [];
  }
}

/**
 * Candidates for the text typed after "@". With a "/" in it, the part before the last "/"
 * names a folder whose children are filtered by the rest; without one, names anywhere in the
 * workspace that contain the text, nearest first. Undefined when the query leaves the workspace.
 */
export function queryMentions(workspace: string, query: string): string[] | undefined {
  const q = query.replace(/\\/g, "/");
  const cut = q.lastIndexOf("/");
  const root = fs.realpathSync(workspace);
  if (cut >= 0) {
    const dir = resolveInside(root, q.slice(0, cut) || ".");
    if (!dir) return undefined;
    const needle = q.slice(cut + 1).toLowerCase();
    return entries(dir)
      .filter((e) => e.name.toLowerCase().includes(needle))
      .slice(0, MAX_MENTION_RESULTS)
      .map((e) => rel(root, path.join(dir, e.name), e.isDirectory()));
  }
  const needle = q.toLowerCase();
  if (needle === "") return entries(root).slice(0, MAX_MENTION_RESULTS).map((e) => rel(root, path.join(root, e.name), e.isDirectory()));
  // Breadth first, so shallow matches come before deep ones.
  const results: string[] = [];
  const queue = [root];
  let visited = 0;
  while (queue.length > 0 && results.length < MAX_MENTION_RESULTS && visited < MAX_VISITED) {
    const dir = queue.shift()!;
    for (const e of entries(dir)) {
      visited++;
      const abs = path.join(dir, e.name);
      if (e.name.toLowerCase().includes(needle)) {
        results.push(rel(root, abs, e.isDirectory()));
        if (results.length >= MAX_MENTION_RESULTS) break;
      }
      // Links are listed but not followed, so a link cannot lead the walk out of the workspace.
      if (e.isDirectory()) queue.push(abs);
    }
  }
  return results;
}

export interface MentionPreview {
  head: string;
  totalLines: number;
}

/** The first lines and the line count of a workspace file (or the listing of a folder). */
export function previewMention(workspace: string, p: string): MentionPreview | undefined {
  const abs = resolveInside(workspace, p.replace(/\\/g, "/"));
  if (!abs) return undefined;
  let stat: fs.Stats;
  try {
    stat = fs.statSync(abs);
  } catch {
    return { head: "", totalLines: 0 };
  }
  if (stat.isDirectory()) {
    const names = entries(abs).map((e) => (e.isDirectory() ? `${e.name}/` : e.name));
    return { head: names.slice(0, PREVIEW_LINES).join("\n"), totalLines: names.length };
  }
  const fd = fs.openSync(abs, "r");
  try {
    const buf = Buffer.alloc(Math.min(PREVIEW_READ_BYTES, stat.size));
    fs.readSync(fd, buf, 0, buf.length, 0);
    if (buf.includes(0)) return { head: "(binary file)", totalLines: 0 };
    const head = buf.toString("utf8").split("\n").slice(0, PREVIEW_LINES).join("\n");
    return { head, totalLines: countLines(fd, stat.size) };
  } finally {
    fs.closeSync(fd);
  }
}

function countLines(fd: number, size: number): number {
  if (size === 0) return 0;
  const buf = Buffer.alloc(64 * 1024);
  let lines = 0;
  let pos = 0;
  let last = 0;
  for (;;) {
    const n = fs.readSync(fd, buf, 0, buf.length, pos);
    if (n === 0) break;
    for (let i = 0; i < n; i++) if (buf[i] === 10) lines++;
    last = buf[n - 1]!;
    pos += n;
  }
  // A last line without a line feed still counts.
  return last === 10 ? lines : lines + 1;
}
