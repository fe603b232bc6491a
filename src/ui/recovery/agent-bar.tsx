// The tab's notice about its agent, between the thread and the composer:
// restarting, stopped with its last error output, not brought back, or silent
// for the stall limit. Quiet for a stall, an alert when the agent is gone.
import { Hourglass, RefreshCw, TriangleAlert, Unplug } from "lucide-react";
import { spin, useBeat } from "../../appearance/beat";
import { t, useLang } from "../../i18n";
import { MAX_AUTO_RESTARTS } from "../../root/restart-policy";
import type { TabRuntime } from "../../runtime";
import { useElapsed } from "../common/use-elapsed";
import { agentNotice, formatSilence, type AgentNotice } from "./agent-notice";
import "../tab/buttons.css";
import "./recovery.css";

const RESTART_SPIN = spin(1200);

export interface AgentBarProps {
  runtime: Pick<TabRuntime, "agent" | "state" | "ui" | "lost" | "ops" | "canCloseTab">;
}

function stoppedTitle(reason: Extract<AgentNotice, { kind: "stopped" }>["reason"]): string {
  if (reason === "crash_loop") return t("recovery.stoppedCrashLoop");
  if (reason === "spawn_failed") return t("recovery.stoppedSpawn");
  return t("recovery.stoppedEarly");
}

export function AgentBar({ runtime }: AgentBarProps) {
  useLang();
  const { ops } = runtime;
  const notice = agentNotice({
    agent: runtime.agent,
    offline: runtime.state.offline,
    lost: runtime.lost,
    stalledSince: runtime.ui.stalledSince,
  });
  const spin = useBeat<SVGSVGElement>(RESTART_SPIN, notice.kind === "restarting");
  const stalled = notice.kind === "stalled";
  const silentFor = useElapsed(stalled, stalled ? notice.since : undefined);
  if (notice.kind === "none") return null;

  const restart = (
    <button type="button" className="cv-btn" data-testid="agent-bar-restart" onClick={ops.restartAgent}>
      {t("recovery.restart")}
    </button>
  );

  switch (notice.kind) {
    case "stalled":
      return (
        <div className="agent-bar" data-testid="agent-bar" data-kind="stalled" role="status">
          <Hourglass className="agent-bar-icon" size={15} aria-hidden />
          <span className="agent-bar-text">{t("recovery.stalled", { duration: formatSilence(silentFor) })}</span>
          <span className="agent-bar-actions">
            <button type="button" className="cv-btn cv-btn--quiet" data-testid="agent-bar-stop" onClick={ops.abort}>
              {t("app.header.abort")}
            </button>
            {restart}
          </span>
        </div>
      );
    case "restarting":
      return (
        <div className="agent-bar" data-testid="agent-bar" data-kind="restarting" role="status">
          <RefreshCw className="agent-bar-icon agent-bar-spin" ref={spin} size={15} aria-hidden />
          <span className="agent-bar-text">
            {notice.attempt === 0
              ? t("recovery.restartingByUser")
              : t("recovery.restartingTry", { attempt: notice.attempt, max: MAX_AUTO_RESTARTS })}
          </span>
          {/* During the pause before an automatic try, the user may go first. */}
          {notice.attempt > 0 && <span className="agent-bar-actions">{restart}</span>}
        </div>
      );
    case "stopped":
      return (
        <div className="agent-bar" data-testid="agent-bar" data-kind="stopped" role="alert">
          <TriangleAlert className="agent-bar-icon" size={15} aria-hidden />
          <div className="agent-bar-text">
            <div className="agent-bar-title">{stoppedTitle(notice.reason)}</div>
            <div className="agent-bar-label">{t("recovery.lastOutput")}</div>
            <pre className="agent-bar-details" data-testid="agent-bar-details">
              {notice.details.join("\n")}
            </pre>
          </div>
          <span className="agent-bar-actions">{restart}</span>
        </div>
      );
    case "lost":
      return (
        <div className="agent-bar" data-testid="agent-bar" data-kind="lost" role="status">
          <Unplug className="agent-bar-icon" size={15} aria-hidden />
          <span className="agent-bar-text">{t("recovery.lost")}</span>
          {runtime.canCloseTab && (
            <span className="agent-bar-actions">
              <button type="button" className="cv-btn" onClick={ops.closeThisTab}>
                {t("recovery.closeTab")}
              </button>
            </span>
          )}
        </div>
      );
  }
}
