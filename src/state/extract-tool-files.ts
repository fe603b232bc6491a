import type { SessionFile } from "./types";

/** Tools whose `path` is pulled into the model's context. */
export const READING_TOOLS: ReadonlySet<string> = new Set(["read_file"]);
/** Tools whose `path` the agent changes on disk. */
export const MODIFYING_TOOLS: ReadonlySet<string> = new Set(["edit_file", "write_file"]);

/** The files a tool call touches, read from its JSON argument text; none when it does not parse. */
export function extractToolFiles(name: string, args: string): SessionFile[] {
  let parsed: unknown;
  try {
    parsed = JSON.parse(args);
  } catch {
    return [];
  }
  if (typeof parsed !== "object" || parsed === null) return [];
  const record = parsed as { path?: unknown; edits?: unknown };
  if (READING_TOOLS.has(name)) {
    return typeof record.path === "string" ? [{ path: record.path, status: "c" }] : [];
  }
  if (MODIFYING_TOOLS.has(name)) {
    return typeof record.path === "string" ? [{ path: record.path, status: "m" }] : [];
  }
  if (name === "multi_edit" && Array.isArray(record.edits)) {
    const seen = new Set<string>();
    const files: SessionFile[] = [];
    for (const edit of record.edits) {
      const path = typeof edit === "object" && edit !== null ? (edit as { path?: unknown }).path : undefined;
      if (typeof path === "string" && !seen.has(path)) {
        seen.add(path);
        files.push({ path, status: "m" });
      }
    }
    return files;
  }
  return [];
}
