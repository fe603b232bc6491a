// The files of a session as a tree: directories once, in path order, each
// followed by what lies below it. Paths are shown with "/" whatever the agent
// wrote, so "src\b.ts" and "src/a.ts" land in one "src/" folder.
import type { SessionFile } from "../../state";

export type TreeNode =
  | { kind: "dir"; depth: number; name: string; key: string }
  | { kind: "file"; depth: number; name: string; path: string; key: string; status: SessionFile["status"] };

/** The path as shown: every backslash turned into "/". */
export function displayPath(path: string): string {
  return path.replaceAll("\\", "/");
}

const collator = new Intl.Collator();

export function buildSessionTree(files: readonly SessionFile[]): TreeNode[] {
  const sorted = files
    .map((file) => ({ file, shown: displayPath(file.path) }))
    .sort((a, b) => collator.compare(a.shown, b.shown));
  const nodes: TreeNode[] = [];
  const seenDirs = new Set<string>();
  // Neighbours in path order share their leading folders: their prefixes are
  // taken over instead of being rebuilt, so deep trees stay linear.
  let prevParts: string[] = [];
  let prevPrefixes: string[] = [];
  for (const { file, shown } of sorted) {
    const parts = shown.split("/").filter((p) => p !== "");
    if (parts.length === 0) continue;
    const dirs = parts.length - 1;
    let shared = 0;
    while (shared < dirs && shared < prevParts.length - 1 && parts[shared] === prevParts[shared]) shared++;
    const prefixes = prevPrefixes.slice(0, shared);
    for (let i = shared; i < dirs; i++) {
      const prefix = i === 0 ? parts[0] : `${prefixes[i - 1]}/${parts[i]}`;
      prefixes.push(prefix);
      if (seenDirs.has(prefix)) continue;
      seenDirs.add(prefix);
      nodes.push({ kind: "dir", depth: i, name: parts[i], key: `d:${prefix}` });
    }
    nodes.push({ kind: "file", depth: dirs, name: parts[dirs], path: shown, key: `f:${file.path}`, status: file.status });
    prevParts = parts;
    prevPrefixes = prefixes;
  }
  return nodes;
}
