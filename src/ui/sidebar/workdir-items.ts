// The rows of the workspace switcher.

/**
 * The recent workspaces, or the current one alone while the agent reports no
 * recent list; a query keeps the paths containing it, ignoring case.
 */
export function workdirItems(recent: readonly string[], current: string | undefined, query: string): readonly string[] {
  const all = recent.length > 0 ? recent : current ? [current] : [];
  const needle = query.trim().toLowerCase();
  if (needle === "") return all;
  return all.filter((path) => path.toLowerCase().includes(needle));
}

/** The last non-empty part of a path, split at either slash; the path itself when it has none. */
export function folderName(path: string): string {
  const parts = path.split(/[\\/]/).filter((part) => part !== "");
  return parts.length > 0 ? parts[parts.length - 1] : path;
}

/** The sidebar's workspace button: the last part of the path, or the whole path when it ends in a slash. */
export function workspaceButtonName(dir: string): string {
  const parts = dir.split(/[\\/]/);
  return parts[parts.length - 1] || dir;
}
