// Opening a file of the session: its absolute path against the tab's
// workspace, in the workspace's own separator style, then the user's editor or
// the system's default application. Failures show nothing: the click simply
// has no visible effect.
import { openWithEditor } from "../../markdown/open-target";

const ABSOLUTE = /^(?:[A-Za-z]:[\\/]|\/)/;

/** The path to open for a file path as the agent recorded it. */
export function contextFilePath(workspaceDir: string | undefined, path: string): string {
  const windows = !!workspaceDir && workspaceDir.includes("\\");
  if (!workspaceDir || ABSOLUTE.test(path)) return windows ? path.replaceAll("/", "\\") : path;
  const sep = windows ? "\\" : "/";
  const base = workspaceDir.endsWith("/") || workspaceDir.endsWith("\\") ? workspaceDir.slice(0, -1) : workspaceDir;
  const rel = path.replace(/^[\\/]+/, "").replaceAll("/", sep);
  return `${base}${sep}${rel}`;
}

export function openContextFile(workspaceDir: string | undefined, editor: string | undefined, path: string): void {
  openWithEditor({ dir: workspaceDir, editor }, contextFilePath(workspaceDir, path), null).catch(() => {});
}
