// Which open tab each tab of a restarted agent is. An agent that keeps its
// tabs announces the same ids again; one that does not is matched by
// workspace, so a tab keeps its conversation and draft under the new id.

export interface TabAnnouncement {
  id: string;
  workspaceDir?: string;
}

export interface TabMatch {
  /** The open tab `openId` is the agent's tab `agentId` from now on (often the same id). */
  pairs: { openId: string; agentId: string }[];
  /** Announced tabs that no open tab takes: new tabs, in announcement order. */
  added: TabAnnouncement[];
  /** Open tabs that the agent did not bring back, in list order. */
  lost: string[];
}

/**
 * Same id first; then each remaining open tab, in list order, takes the first
 * remaining announcement of its workspace. A tab without a known workspace is
 * matched by id only: nothing else says it is the same tab.
 */
export function matchTabs(open: readonly TabAnnouncement[], announced: readonly TabAnnouncement[]): TabMatch {
  const pairs: TabMatch["pairs"] = [];
  const announcedIds = new Set(announced.map((a) => a.id));
  const openIds = new Set(open.map((o) => o.id));
  const remaining = announced.filter((a) => !openIds.has(a.id));
  const lost: string[] = [];
  for (const tab of open) {
    if (announcedIds.has(tab.id)) {
      pairs.push({ openId: tab.id, agentId: tab.id });
      continue;
    }
    const at = tab.workspaceDir === undefined ? -1 : remaining.findIndex((a) => a.workspaceDir === tab.workspaceDir);
    if (at < 0) {
      lost.push(tab.id);
      continue;
    }
    pairs.push({ openId: tab.id, agentId: remaining[at].id });
    remaining.splice(at, 1);
  }
  return { pairs, added: remaining, lost };
}
