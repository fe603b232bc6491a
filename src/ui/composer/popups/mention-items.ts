// The rows of the @ popup: the agent's answer to the popup's own query, with a
// way up to the parent folder when the query is inside one.
import { t } from "../../../i18n";
import type { MentionResults } from "../../../state";
import type { MentionItem } from "../types";

/** The name of the row that goes one folder up. */
export const PARENT_ENTRY = "..";

/**
 * The folder above the one the query points into: "src/" for "src/ui/co",
 * "" (the workspace root) for "src/", and null when the query names no folder.
 */
export function mentionParent(query: string): string | null {
  const q = query.replaceAll("\\", "/");
  if (!q.includes("/")) return null;
  const dir = q.endsWith("/") ? q.slice(0, -1) : q.slice(0, q.lastIndexOf("/"));
  if (dir === "") return null;
  const cut = dir.lastIndexOf("/");
  return cut < 0 ? "" : dir.slice(0, cut + 1);
}

function resultItem(path: string): MentionItem {
  const isDir = path.endsWith("/") || path.endsWith("\\");
  return { name: path, kind: isDir ? "dir" : "file", desc: path };
}

/**
 * The popup's rows. Results tagged with another nonce answer an older query
 * and are not shown: until the current answer arrives the list is empty.
 */
export function buildMentionItems(results: MentionResults | null, nonce: number, query: string): MentionItem[] {
  const rows = results !== null && results.nonce === nonce ? results.results.map(resultItem) : [];
  const parent = mentionParent(query);
  if (parent === null) return rows;
  const where = parent === "" ? t("composer.workspaceRoot") : parent;
  return [{ name: PARENT_ENTRY, kind: "dir", desc: `↑ ${where}` }, ...rows];
}

/** The query that lists a directory row's children: its name without trailing slashes, then "/". */
export function directoryQuery(name: string): string {
  return `${name.replace(/[/\\]+$/, "")}/`;
}
