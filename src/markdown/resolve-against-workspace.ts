// Agent text names files relative to the workspace; editors and the system
// opener want absolute paths in the workspace's own separator style.

const DRIVE_ABSOLUTE = /^[A-Za-z]:[\\/]/;

/** The absolute path for `path` as written in agent text, given the tab's workspace folder. */
export function resolveAgainstWorkspace(dir: string | undefined, path: string): string {
  if (!dir) return path;
  const windows = dir.includes("\\");
  const sep = windows ? "\\" : "/";
  if (DRIVE_ABSOLUTE.test(path) || path.startsWith("/")) {
    return windows ? path.replaceAll("/", "\\") : path;
  }
  const base = dir.replace(/[\\/]$/, "");
  const rel = path.replace(/^\.[\\/]/, "").replaceAll("/", sep);
  return `${base}${sep}${rel}`;
}
