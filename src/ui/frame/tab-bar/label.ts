// Tabs are named after their workspace folder; the agent reports folders in
// either separator style, so both are treated alike.

const FALLBACK_LABEL = "workspace";

/** The last segment of the folder, after dropping one trailing separator. */
export function tabLabel(workspaceDir?: string | null): string {
  if (!workspaceDir) return FALLBACK_LABEL;
  const trimmed = /[\\/]$/.test(workspaceDir) ? workspaceDir.slice(0, -1) : workspaceDir;
  const segments = trimmed.split(/[\\/]/);
  return segments[segments.length - 1] || FALLBACK_LABEL;
}

/** The full folder, so tabs of folders with the same name can be told apart. */
export function tabTooltip(workspaceDir?: string | null): string {
  return workspaceDir || tabLabel(workspaceDir);
}
