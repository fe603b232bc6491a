// The overlay's status line and the share of the download done, by the first
// matching rule.
import { t } from "../../i18n";
import { formatBytes } from "./format-bytes";
import type { UpdateProgress, UpdateState } from "./state";

/** downloaded ÷ total capped at 1, or null when the total is unknown or 0. */
export function downloadRatio(progress: UpdateProgress | null): number | null {
  if (!progress || progress.total === null || progress.total <= 0) return null;
  return Math.min(progress.downloaded / progress.total, 1);
}

export function statusLine(state: UpdateState): string {
  if (state.status === "error") return t("app.update.failed");
  if (state.status === "installing") {
    if (!state.progress) return t("app.update.installing");
    const ratio = downloadRatio(state.progress);
    const downloaded = formatBytes(state.progress.downloaded);
    if (ratio === null) return t("app.update.downloadingUnknown", { downloaded });
    return t("app.update.downloading", {
      downloaded,
      total: formatBytes(state.progress.total!),
      pct: Math.round(ratio * 100),
    });
  }
  // Idle: who may install it decides what Install can do.
  if (state.pending?.install === "system") return t("app.update.systemManaged");
  if (state.pending?.install === "none") return t("app.update.notInstalled");
  return t("app.update.clickToInstall");
}
