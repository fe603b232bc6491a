// Which saved sessions the sidebar's search keeps.
import type { SessionInfo } from "../../protocol";
import { prettyName } from "./pretty-name";

export interface ListedSession {
  session: SessionInfo;
  title: string;
  /** Title and name in lower case, joined so one search covers both. */
  haystack: string;
}

/** Titles and search texts, worked out once per list (and language), not per keystroke. */
export function listSessions(sessions: readonly SessionInfo[]): ListedSession[] {
  return sessions.map((session) => {
    const title = prettyName(session);
    // A line feed cannot be typed into the search field, so no match spans both.
    return { session, title, haystack: `${title.toLowerCase()}\n${session.name.toLowerCase()}` };
  });
}

/**
 * The sessions whose title or name contains the query, ignoring case. The
 * query is taken as typed: a space is part of what is searched for.
 */
export function filterSessions(listed: readonly ListedSession[], query: string): readonly ListedSession[] {
  if (query === "") return listed;
  const needle = query.toLowerCase();
  return listed.filter((s) => s.haystack.includes(needle));
}
