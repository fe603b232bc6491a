// The bar above the thread: what this conversation is, where it works, and
// the conversation-wide buttons.
import { memo, type MouseEvent } from "react";
import { Brain, Folder } from "lucide-react";
import { t, useLang } from "../../i18n";
import { workspaceLabel } from "../../runtime/session-title";
import { sweep, useBeat } from "../../appearance/beat";
import "./buttons.css";
import "./main-head.css";

/** Where the workspace switcher opens, in window pixels. */
export interface WorkspaceAnchor {
  top: number;
  left: number;
}

export interface MainHeadProps {
  /** The session title (see session-title). */
  title: string;
  /** The agent's model name, once a turn has reported it. */
  model?: string;
  workspaceDir?: string;
  busy: boolean;
  /** Copy and export need something to copy. */
  hasItems: boolean;
  onAbort: () => void;
  onNewChat: () => void;
  onCopy: () => void;
  onExport: () => void;
  /** Opens the workspace switcher below the crumb. */
  onOpenWorkspace: (anchor: WorkspaceAnchor) => void;
}

const ANCHOR_GAP = 6;
const SHIMMER = sweep(1600);

export const MainHead = memo(function MainHead({
  title,
  model,
  workspaceDir,
  busy,
  hasItems,
  onAbort,
  onNewChat,
  onCopy,
  onExport,
  onOpenWorkspace,
}: MainHeadProps) {
  useLang();
  const shimmer = useBeat<HTMLSpanElement>(SHIMMER, busy);
  const openSwitcher = (e: MouseEvent<HTMLButtonElement>) => {
    const r = e.currentTarget.getBoundingClientRect();
    onOpenWorkspace({ top: r.bottom + ANCHOR_GAP, left: r.left });
  };
  return (
    <header className="main-head" data-testid="main-head">
      <div className="main-head-text">
        <div className="main-head-title-row">
          <h1 className="main-head-title" title={title}>
            {title}
          </h1>
          {busy && (
            <span className="main-head-running" data-testid="running-pill">
              <span className="main-head-running-dot" aria-hidden />
              <span className="main-head-running-text">
                {t("app.header.running")}
                <span className="main-head-shimmer" ref={shimmer} aria-hidden />
              </span>
            </span>
          )}
        </div>
        <div className="main-head-sub">
          <button
            type="button"
            className="main-head-crumb"
            title={workspaceDir ? workspaceDir : t("app.header.clickToSelect")}
            onClick={openSwitcher}
          >
            <Folder size={12} aria-hidden />
            <span>{workspaceDir ? workspaceLabel(workspaceDir) : t("app.header.noWorkspace")}</span>
          </button>
          {model && (
            <span className="main-head-model">
              <Brain size={12} aria-hidden />
              <span className="main-head-model-name">{model}</span>
            </span>
          )}
        </div>
      </div>
      <div className="main-head-buttons">
        <button type="button" className="cv-btn cv-btn--quiet" title={t("app.header.copyMd")} disabled={!hasItems} onClick={onCopy}>
          {t("app.header.copy")}
        </button>
        <button type="button" className="cv-btn cv-btn--quiet" title={t("app.header.exportMd")} disabled={!hasItems} onClick={onExport}>
          {t("app.header.export")}
        </button>
        <button type="button" className="cv-btn" onClick={onNewChat}>
          {t("app.header.newChat")}
        </button>
        {busy && (
          <button type="button" className="cv-btn cv-btn--primary main-head-stop" onClick={onAbort}>
            {t("app.header.abort")}
          </button>
        )}
      </div>
    </header>
  );
});
