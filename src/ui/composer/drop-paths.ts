// Files dropped on the window become @-mentions, relative to the workspace
// where they lie inside it.

const slashes = (path: string) => path.replaceAll("\\", "/");

/** The mention text for one dropped path. */
export function dropMentionPath(path: string, workspaceDir: string | undefined): string {
  const p = slashes(path);
  if (!workspaceDir) return p;
  const root = slashes(workspaceDir).replace(/\/+$/, "");
  if (p === root) return ".";
  // An empty root (the folder "/" itself) would make every path "inside".
  if (root === "" || !p.startsWith(`${root}/`)) return p;
  // "folder/" is the folder itself, not an empty mention.
  return p.slice(root.length + 1).replace(/^\/+/, "") || ".";
}

/** The draft with the dropped paths mentioned at its end; a blank draft is replaced. */
export function draftWithDroppedMentions(draft: string, mentions: readonly string[]): string {
  const head = draft.trim() === "" ? "" : `${draft.trimEnd()} `;
  return `${head}${mentions.map((m) => `@${m}`).join(" ")} `;
}
