import type { SessionFile } from "./types";

/**
 * Adds files to the session's list. A new path goes to the end; a listed one
 * keeps its place and can only be promoted from "c" to "m", because a file the
 * agent changed stays changed even if it reads it again. When nothing changes
 * the very same list comes back, so views keyed on it do not redraw.
 */
export function mergeSessionFiles(existing: SessionFile[], add: readonly SessionFile[]): SessionFile[] {
  if (add.length === 0) return existing;
  const index = new Map<string, number>();
  existing.forEach((f, i) => index.set(f.path, i));
  let out: SessionFile[] | null = null;
  for (const file of add) {
    const at = index.get(file.path);
    if (at === undefined) {
      out ??= existing.slice();
      index.set(file.path, out.length);
      out.push({ path: file.path, status: file.status });
    } else if ((out ?? existing)[at].status === "c" && file.status === "m") {
      out ??= existing.slice();
      out[at] = { path: file.path, status: "m" };
    }
  }
  return out ?? existing;
}
