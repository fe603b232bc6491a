// One saved session in the Recent list: its dot, title and age, the buttons
// that rename and delete it, and the title field while it is renamed.
import { memo, useLayoutEffect, useRef, useState, type KeyboardEvent, type MouseEvent } from "react";
import { Pencil, X } from "lucide-react";
import { t } from "../../i18n";
import type { SessionInfo } from "../../protocol";
import { relativeAge } from "./relative-age";
import { clipTitle, renameCommit, renameHint, type RenameHint } from "./rename";

/** Every row is this tall, so the list can draw only the rows in view. */
export const SESSION_ROW_HEIGHT = 48;

const HINT_KEYS: Readonly<Record<RenameHint, "sidebarPanel.renameClears" | "sidebarPanel.renameLimit" | "sidebarPanel.renameDuplicate">> = {
  clears: "sidebarPanel.renameClears",
  limit: "sidebarPanel.renameLimit",
  duplicate: "sidebarPanel.renameDuplicate",
};

export interface SessionRowProps {
  session: SessionInfo;
  title: string;
  active: boolean;
  editing: boolean;
  /** Where the row stands in the list, in pixels from its top. */
  top: number;
  now: number;
  onOpen: (name: string) => void;
  onStartRename: (name: string) => void;
  /** Ends edit mode; `title` is what to send, or null to send nothing. */
  onEndRename: (name: string, title: string | null) => void;
  onAskDelete: (session: SessionInfo, title: string, x: number, y: number) => void;
  /** The other sessions' titles, to warn about a title that is already taken. */
  otherTitles: () => readonly string[];
}

function RenameField({
  session,
  otherTitles,
  onEnd,
}: {
  session: SessionInfo;
  otherTitles: () => readonly string[];
  onEnd: (title: string | null) => void;
}) {
  const [draft, setDraft] = useState(() => session.summary?.trim() ?? "");
  const input = useRef<HTMLInputElement>(null);
  // Escape ends the edit before the field loses the focus; the blur that
  // follows must not commit what Escape threw away.
  const ended = useRef(false);
  useLayoutEffect(() => input.current?.focus(), []);

  const end = (title: string | null) => {
    if (ended.current) return;
    ended.current = true;
    onEnd(title);
  };
  const onKeyDown = (e: KeyboardEvent<HTMLInputElement>) => {
    // Keys typed here are the field's, never the row's or the window's.
    e.stopPropagation();
    if (e.key === "Enter") {
      e.preventDefault();
      end(renameCommit(draft, session.summary));
    } else if (e.key === "Escape") {
      e.preventDefault();
      end(null);
    }
  };
  const hint = renameHint(draft, session.summary, otherTitles());
  return (
    <div className="session-rename">
      <input
        ref={input}
        className="session-rename-input"
        data-testid="session-rename-input"
        value={draft}
        placeholder={t("sidebarPanel.renamePlaceholder")}
        aria-label={t("sidebarPanel.renameSession")}
        onChange={(e) => setDraft(clipTitle(e.target.value))}
        onKeyDown={onKeyDown}
        onBlur={() => end(renameCommit(draft, session.summary))}
      />
      <div className={`session-meta${hint ? " session-rename-hint" : ""}`} data-testid="session-rename-hint" aria-live="polite">
        {hint ? t(HINT_KEYS[hint]) : "\u00a0"}
      </div>
    </div>
  );
}

export const SessionRow = memo(function SessionRow({
  session,
  title,
  active,
  editing,
  top,
  now,
  onOpen,
  onStartRename,
  onEndRename,
  onAskDelete,
  otherTitles,
}: SessionRowProps) {
  const askDelete = (e: MouseEvent<HTMLButtonElement>) => {
    const r = e.currentTarget.getBoundingClientRect();
    onAskDelete(session, title, r.right, r.bottom);
  };
  return (
    <div
      role="listitem"
      className={`session-row${active ? " is-active" : ""}${editing ? " is-editing" : ""}`}
      data-testid="session-row"
      data-session={session.name}
      aria-current={active ? "true" : undefined}
      style={{ top, height: SESSION_ROW_HEIGHT }}
    >
      <span className="session-dot" aria-hidden />
      {editing ? (
        <RenameField session={session} otherTitles={otherTitles} onEnd={(next) => onEndRename(session.name, next)} />
      ) : (
        <>
          <button
            type="button"
            className="session-open"
            title={session.name}
            // The open session is left alone: loading it again would wipe a turn in progress.
            onClick={() => !active && onOpen(session.name)}
          >
            <span className="session-title" data-testid="session-title">
              {title}
            </span>
            <span className="session-meta">
              {t("sidebarPanel.messageCount", { count: session.messageCount })} · {relativeAge(session.mtime, now)}
            </span>
          </button>
          <span className="session-actions">
            <button
              type="button"
              className="session-action"
              title={t("sidebarPanel.renameSession")}
              aria-label={t("sidebarPanel.renameSession")}
              data-testid="session-rename"
              onClick={() => onStartRename(session.name)}
            >
              <Pencil size={12} aria-hidden />
            </button>
            <button
              type="button"
              className="session-action is-danger"
              title={t("sidebarPanel.deleteSession")}
              aria-label={t("sidebarPanel.deleteSession")}
              data-testid="session-delete"
              onClick={askDelete}
            >
              <X size={12} aria-hidden />
            </button>
          </span>
        </>
      )}
    </div>
  );
});
