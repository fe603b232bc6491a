import { parseEditResult } from "../ui/cards/edit-result";
import type { AssistantSegment } from "./types";

export interface FileStatEntry {
  file: string;
  added: number;
  removed: number;
}

export interface FileStats {
  entries: FileStatEntry[];
  added: number;
  removed: number;
}

/**
 * The change counts of one assistant message: one entry per file an edit
 * reported and one per written file, in order, never merged (a file edited by
 * two calls is listed twice). Null when the message changed nothing.
 */
export function countFileStats(segments: readonly AssistantSegment[]): FileStats | null {
  const entries: FileStatEntry[] = [];
  for (const s of segments) {
    if (s.kind !== "tool" || !s.result || s.ok === false) continue;
    if (s.name === "edit_file" || s.name === "multi_edit") {
      for (const file of parseEditResult(s.result)) {
        let added = 0;
        let removed = 0;
        for (const line of file.lines) {
          if (line.t === "add") added++;
          else if (line.t === "rm") removed++;
        }
        entries.push({ file: file.filename, added, removed });
      }
    } else if (s.name === "write_file") {
      entries.push(writtenFile(s.args));
    }
  }
  if (entries.length === 0) return null;
  let added = 0;
  let removed = 0;
  for (const e of entries) {
    added += e.added;
    removed += e.removed;
  }
  return { entries, added, removed };
}

function writtenFile(args: string): FileStatEntry {
  let parsed: unknown;
  try {
    parsed = JSON.parse(args);
  } catch {
    return { file: "", added: 0, removed: 0 };
  }
  const record = typeof parsed === "object" && parsed !== null ? (parsed as { path?: unknown; content?: unknown }) : {};
  return {
    file: typeof record.path === "string" ? record.path : "",
    // Lines as the editor counts them: a text without a line feed is one line.
    added: typeof record.content === "string" ? record.content.split("\n").length : 0,
    removed: 0,
  };
}
