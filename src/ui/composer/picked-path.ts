// A path chosen in a file dialog or saved from a pasted image becomes an
// @-mention at the end of the draft.

const isSeparator = (c: string | undefined) => c === "/" || c === "\\";

/**
 * The path relative to the workspace folder when it lies inside it, else whole.
 * Inside means the folder's text is followed by a separator: "/w/proj2/a"
 * is not inside "/w/proj".
 */
export function pickedMentionPath(path: string, workspaceDir: string | undefined): string {
  if (!workspaceDir || !path.startsWith(workspaceDir)) return path;
  const rest = path.slice(workspaceDir.length);
  if (!isSeparator(workspaceDir.at(-1)) && !isSeparator(rest[0])) return path;
  const relative = rest.replace(/^[/\\]+/, "");
  return relative === "" ? path : relative;
}

/** The draft with "@path " appended after one space. */
export function draftWithMention(draft: string, mention: string): string {
  const head = draft.trimEnd();
  return head === "" ? `@${mention} ` : `${head} @${mention} `;
}
