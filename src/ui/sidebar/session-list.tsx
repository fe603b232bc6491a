// The Recent section: the sessions that pass the search, drawn a screenful at a time.
import { useCallback, useEffect, useRef, useState } from "react";
import { t } from "../../i18n";
import type { SessionInfo } from "../../protocol";
import type { ListedSession } from "./session-filter";
import { SESSION_ROW_HEIGHT, SessionRow } from "./session-row";
import { useRowWindow } from "./row-window";

/** Ages are worded to the minute; redrawn this often so "just now" does not stay forever. */
const AGE_TICK_MS = 60_000;

function useMinuteClock(): number {
  const [now, setNow] = useState(Date.now);
  useEffect(() => {
    const timer = setInterval(() => setNow(Date.now()), AGE_TICK_MS);
    return () => clearInterval(timer);
  }, []);
  return now;
}

export interface SessionListProps {
  /** Every session the agent reported, before the search. */
  total: number;
  shown: readonly ListedSession[];
  all: readonly ListedSession[];
  activeSession?: string;
  onOpen: (name: string) => void;
  onRename: (name: string, title: string) => void;
  onAskDelete: (session: SessionInfo, title: string, x: number, y: number) => void;
}

export function SessionList({ total, shown, all, activeSession, onOpen, onRename, onAskDelete }: SessionListProps) {
  const scroller = useRef<HTMLDivElement>(null);
  const [editing, setEditing] = useState<string | null>(null);
  const now = useMinuteClock();
  const { start, end } = useRowWindow(scroller, SESSION_ROW_HEIGHT, shown.length);

  const allRef = useRef(all);
  allRef.current = all;
  const editingRef = useRef(editing);
  editingRef.current = editing;
  const otherTitles = useCallback(
    () => allRef.current.filter((s) => s.session.name !== editingRef.current).map((s) => s.title),
    [],
  );
  const endRename = useCallback(
    (name: string, title: string | null) => {
      setEditing(null);
      if (title !== null) onRename(name, title);
    },
    [onRename],
  );

  const rows = [];
  for (let i = start; i < end; i++) {
    const { session, title } = shown[i];
    rows.push(
      <SessionRow
        key={session.name}
        session={session}
        title={title}
        active={session.name === activeSession}
        editing={session.name === editing}
        top={i * SESSION_ROW_HEIGHT}
        now={now}
        onOpen={onOpen}
        onStartRename={setEditing}
        onEndRename={endRename}
        onAskDelete={onAskDelete}
        otherTitles={otherTitles}
      />,
    );
  }

  return (
    <section className="sidebar-recent" aria-label={t("sidebarPanel.recent")}>
      <div className="sidebar-section-head">
        <span>{t("sidebarPanel.recent")}</span>
        <span className="sidebar-count" data-testid="session-count">
          {shown.length}
        </span>
      </div>
      <div ref={scroller} className="sidebar-list" data-testid="session-list">
        {total === 0 ? (
          <div className="sidebar-note">{t("sidebarPanel.noSessions")}</div>
        ) : shown.length === 0 ? (
          <div className="sidebar-note">{t("sidebarPanel.noMatches")}</div>
        ) : (
          <div role="list" className="sidebar-rows" style={{ height: shown.length * SESSION_ROW_HEIGHT }}>
            {rows}
          </div>
        )}
      </div>
    </section>
  );
}
