// The title a saved session goes by in the sidebar.
import { t } from "../../i18n";
import type { SessionInfo } from "../../protocol";

// "desktop-" + YYYYMMDDhhmm, then "-N" when several sessions began in one minute.
const DESKTOP_STAMP = /^desktop-\d{4}(\d{2})(\d{2})(\d{2})(\d{2})(?:-(\d+))?$/;

/**
 * The user's or agent's title when there is one; a session the desktop named
 * after its start minute reads as that minute (plus "#N" for the Nth of that
 * minute); any other name is made readable by its separators.
 */
export function prettyName(session: Pick<SessionInfo, "name" | "summary">): string {
  const summary = session.summary?.trim();
  if (summary) return summary;
  const stamp = DESKTOP_STAMP.exec(session.name);
  if (stamp) {
    const [, month, day, hour, minute, n] = stamp;
    const title = t("sidebarPanel.sessionTitle", { month, day, hour, minute });
    return n !== undefined && Number(n) !== 1 ? `${title} · #${n}` : title;
  }
  return session.name.replace(/^desktop-/, "").replace(/[-_]+/g, " ");
}
