// How long ago a session was last written, in the sidebar's words.
import { t } from "../../i18n";

const MINUTE_MS = 60_000;

/**
 * "just now" under a minute (and for a time in the future, as clocks differ),
 * then whole minutes, hours, days and weeks. A time that does not parse is
 * shown as the agent wrote it.
 */
export function relativeAge(mtime: string, now: number): string {
  const at = Date.parse(mtime);
  if (Number.isNaN(at)) return mtime;
  const minutes = (now - at) / MINUTE_MS;
  if (minutes < 1) return t("sidebarPanel.justNow");
  if (minutes < 60) return t("sidebarPanel.minutesAgo", { n: Math.floor(minutes) });
  const hours = minutes / 60;
  if (hours < 24) return t("sidebarPanel.hoursAgo", { n: Math.floor(hours) });
  const days = hours / 24;
  if (days < 7) return t("sidebarPanel.daysAgo", { n: Math.floor(days) });
  return t("sidebarPanel.weeksAgo", { n: Math.floor(days / 7) });
}
