// The left column of a tab: new chat, the workspace, the saved sessions with
// search, rename, delete and import, and the links to rules, About and settings.
import { memo, useCallback, useEffect, useMemo, useRef, useState, type MouseEvent, type ReactNode } from "react";
import { ChevronDown, CircleHelp, Folder, History, Plus, Search, Settings, Shield, Upload } from "lucide-react";
import { t, useLang } from "../../i18n";
import type { ExternalSessionApp, SessionInfo } from "../../protocol";
import type { PopoverAnchor, TabOperations } from "../../runtime";
import { Shortcut } from "../common/shortcut";
import { SessionDeletePopover, type PendingDelete } from "./delete-popover";
import { SessionImportPopover, type PendingImport } from "./import-popover";
import { filterSessions, listSessions } from "./session-filter";
import { SessionList } from "./session-list";
import { workspaceButtonName } from "./workdir-items";
import "./sidebar.css";

/** The tab runtime's operations the sidebar calls; each keeps its identity for the life of the tab. */
export type SidebarOps = Pick<
  TabOperations,
  | "newChat"
  | "loadSession"
  | "renameSession"
  | "deleteSession"
  | "scanImportSources"
  | "importAll"
  | "importSession"
  | "browseSessionFile"
  | "openWorkspacePopover"
  | "openPalette"
  | "openSettings"
  | "openAbout"
>;

export interface SidebarProps {
  sessions: readonly SessionInfo[];
  importSources: readonly ExternalSessionApp[];
  /** The saved session the tab continues, if any. */
  activeSession?: string;
  workspaceDir?: string;
  ops: SidebarOps;
}

const ANCHOR_GAP = 6;

/** Closes the open popovers on a press outside each of them, and both on Escape. */
function useDismissPopovers(
  open: boolean,
  popovers: readonly { ref: { current: HTMLElement | null }; close: () => void }[],
  closeAll: () => void,
): void {
  const latest = useRef({ popovers, closeAll });
  latest.current = { popovers, closeAll };
  useEffect(() => {
    if (!open) return;
    const onPress = (e: Event) => {
      const target = e.target as Node | null;
      for (const p of latest.current.popovers) {
        if (p.ref.current && !(target && p.ref.current.contains(target))) p.close();
      }
    };
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== "Escape") return;
      // Escape belongs to the popovers here, not to a running turn.
      e.preventDefault();
      latest.current.closeAll();
    };
    window.addEventListener("mousedown", onPress, true);
    window.addEventListener("keydown", onKey, true);
    return () => {
      window.removeEventListener("mousedown", onPress, true);
      window.removeEventListener("keydown", onKey, true);
    };
  }, [open]);
}

function FooterRow({ icon, label, keys, onClick, testId }: {
  icon: ReactNode;
  label: string;
  keys?: readonly string[];
  onClick: () => void;
  testId: string;
}) {
  return (
    <button type="button" className="sidebar-footer-row" data-testid={testId} onClick={onClick}>
      {icon}
      <span className="sidebar-footer-label">{label}</span>
      {keys && <Shortcut keys={keys} compact />}
    </button>
  );
}

export const Sidebar = memo(function Sidebar({ sessions, importSources, activeSession, workspaceDir, ops }: SidebarProps) {
  const lang = useLang();
  const [query, setQuery] = useState("");
  const [pendingDelete, setPendingDelete] = useState<PendingDelete | null>(null);
  const [pendingImport, setPendingImport] = useState<PendingImport | null>(null);
  const deleteRef = useRef<HTMLDivElement | null>(null);
  const importRef = useRef<HTMLDivElement | null>(null);

  // Titles depend on the language; the search texts are built once per list, not per keystroke.
  // eslint-disable-next-line react-hooks/exhaustive-deps
  const listed = useMemo(() => listSessions(sessions), [sessions, lang]);
  const shown = useMemo(() => filterSessions(listed, query), [listed, query]);

  const closeDelete = useCallback(() => setPendingDelete(null), []);
  const closeImport = useCallback(() => setPendingImport(null), []);
  useDismissPopovers(
    pendingDelete !== null || pendingImport !== null,
    [
      { ref: deleteRef, close: closeDelete },
      { ref: importRef, close: closeImport },
    ],
    () => {
      closeDelete();
      closeImport();
    },
  );

  const askDelete = useCallback((session: SessionInfo, pretty: string, x: number, y: number) => {
    setPendingDelete({ name: session.name, pretty, x, y });
  }, []);
  const confirmDelete = useCallback(
    (name: string) => {
      ops.deleteSession(name);
      setPendingDelete(null);
    },
    [ops],
  );
  const openImport = (e: MouseEvent<HTMLButtonElement>) => {
    const r = e.currentTarget.getBoundingClientRect();
    ops.scanImportSources();
    setPendingImport({ x: r.right, y: r.bottom });
  };
  const openWorkspace = (e: MouseEvent<HTMLButtonElement>) => {
    const r = e.currentTarget.getBoundingClientRect();
    const anchor: PopoverAnchor = { top: r.bottom + ANCHOR_GAP, left: r.left };
    ops.openWorkspacePopover(anchor);
  };

  return (
    <nav className="sidebar" data-testid="sidebar" aria-label={t("sidebarPanel.recent")}>
      <div className="sidebar-head">
        <button type="button" className="sidebar-new-chat" data-testid="sidebar-new-chat" onClick={() => ops.newChat()}>
          <Plus size={14} aria-hidden />
          <span>{t("sidebarPanel.newChat")}</span>
          <Shortcut keys={["mod", "N"]} compact />
        </button>
        <button
          type="button"
          className="sidebar-icon-button"
          data-testid="sidebar-import"
          title={t("sidebarPanel.importSessions")}
          aria-label={t("sidebarPanel.importSessions")}
          onClick={openImport}
        >
          <Upload size={14} aria-hidden />
        </button>
        <button
          type="button"
          className="sidebar-icon-button"
          title={t("sidebarPanel.commandPalette")}
          aria-label={t("sidebarPanel.commandPalette")}
          onClick={() => ops.openPalette()}
        >
          <History size={14} aria-hidden />
        </button>
      </div>

      <button
        type="button"
        className="sidebar-workspace"
        data-testid="sidebar-workspace"
        title={
          workspaceDir
            ? t("sidebarPanel.switchWorkspace", { workspace: workspaceDir })
            : t("sidebarPanel.pickWorkspace")
        }
        onClick={openWorkspace}
      >
        <Folder size={14} aria-hidden className="sidebar-workspace-icon" />
        <span className="sidebar-workspace-text">
          <span className="sidebar-workspace-caption">{t("sidebarPanel.workspace")}</span>
          <span className="sidebar-workspace-name" data-testid="sidebar-workspace-name">
            {workspaceDir ? workspaceButtonName(workspaceDir) : t("sidebarPanel.noWorkspace")}
          </span>
        </span>
        <ChevronDown size={14} aria-hidden />
      </button>

      <label className="sidebar-search">
        <Search size={13} aria-hidden />
        <input
          type="text"
          data-testid="session-search"
          value={query}
          placeholder={t("sidebarPanel.searchSessions")}
          aria-label={t("sidebarPanel.searchSessions")}
          spellCheck={false}
          onChange={(e) => setQuery(e.target.value)}
        />
        <Shortcut keys={["mod", "K"]} compact />
      </label>

      <SessionList
        total={sessions.length}
        shown={shown}
        all={listed}
        activeSession={activeSession}
        onOpen={ops.loadSession}
        onRename={ops.renameSession}
        onAskDelete={askDelete}
      />

      <div className="sidebar-footer">
        <FooterRow
          testId="sidebar-rules"
          icon={<Shield size={14} aria-hidden />}
          label={t("sidebarPanel.approvalRules")}
          onClick={() => ops.openSettings("rules")}
        />
        <FooterRow
          testId="sidebar-about"
          icon={<CircleHelp size={14} aria-hidden />}
          label={t("about.sidebarLabel")}
          onClick={() => ops.openAbout()}
        />
        <FooterRow
          testId="sidebar-settings"
          icon={<Settings size={14} aria-hidden />}
          label={t("sidebarPanel.settings")}
          keys={["mod", ","]}
          onClick={() => ops.openSettings("general")}
        />
      </div>

      {pendingDelete && (
        <SessionDeletePopover pending={pendingDelete} popoverRef={deleteRef} onConfirm={confirmDelete} onCancel={closeDelete} />
      )}
      {pendingImport && (
        <SessionImportPopover
          pending={pendingImport}
          apps={importSources}
          popoverRef={importRef}
          onRescan={ops.scanImportSources}
          onImportAll={ops.importAll}
          onImportFile={ops.importSession}
          onBrowse={ops.browseSessionFile}
          onClose={closeImport}
        />
      )}
    </nav>
  );
});
