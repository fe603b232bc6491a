// The update offer: a card at the top of the window with the versions, what
// the installation is doing, and Install / Later.
import { Download } from "lucide-react";
import { t, useLang } from "../../i18n";
import type { UpdateState } from "./state";
import { downloadRatio, statusLine } from "./status-line";
import "./overlay.css";

export interface UpdateOverlayProps {
  state: UpdateState;
  onInstall: () => void;
  onLater: () => void;
}

export function UpdateOverlay({ state, onInstall, onLater }: UpdateOverlayProps) {
  useLang();
  const { pending } = state;
  if (!pending) return null;
  const installing = state.status === "installing";
  const ratio = installing ? downloadRatio(state.progress) : null;
  // Only a copy the updater may replace can be installed from here.
  const installable = (pending.install ?? "self") === "self";
  return (
    <div className="update-overlay" role="status" data-status={state.status}>
      <Download size={18} className="update-overlay-icon" aria-hidden />
      <div className="update-overlay-text">
        <div className="update-overlay-title">
          {t("app.update.available", { current: pending.currentVersion, latest: pending.version })}
        </div>
        <div className="update-overlay-status">
          <span>{statusLine(state)}</span>
          {ratio !== null && (
            <span className="update-overlay-bar" role="progressbar" aria-valuenow={Math.round(ratio * 100)}>
              <span style={{ transform: `scaleX(${ratio})` }} />
            </span>
          )}
        </div>
        {state.status === "error" && state.error && <div className="update-overlay-detail">{state.error}</div>}
      </div>
      <div className="update-overlay-actions">
        <button type="button" className="update-overlay-install" disabled={installing || !installable} onClick={onInstall}>
          {t("app.update.install")}
        </button>
        <button type="button" className="update-overlay-later" disabled={installing} onClick={onLater}>
          {t("app.update.later")}
        </button>
      </div>
    </div>
  );
}
