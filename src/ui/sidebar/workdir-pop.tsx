// The workspace switcher: the recent workspaces with a filter, and the folder dialog.
import { useEffect, useRef, useState, type CSSProperties, type KeyboardEvent } from "react";
import { Check, Folder, FolderOpen } from "lucide-react";
import { t, useLang } from "../../i18n";
import type { PopoverAnchor } from "../../runtime";
import { Shortcut } from "../common/shortcut";
import { folderName, workdirItems } from "./workdir-items";
import "./workdir-pop.css";

/** Opened from the keyboard, the switcher stands here. */
export const DEFAULT_WORKDIR_POSITION = { left: 240, top: 56 } as const;
/** The search field takes the focus this long after opening, once the panel is on screen. */
export const SEARCH_FOCUS_DELAY_MS = 40;

export interface WorkdirPopProps {
  anchor: PopoverAnchor | null;
  /** The agent's recent workspaces (empty before its first settings). */
  recent: readonly string[];
  current?: string;
  /** Sends the picked folder to the agent. */
  onPick: (path: string) => void;
  /** The folder dialog. */
  onBrowse: () => void;
  onClose: () => void;
}

// A short window leaves less room than the list wants: the list gives way (it scrolls), not the
// window's edge.
const EDGE_GAP = 12;

function position(anchor: PopoverAnchor | null): CSSProperties {
  if (!anchor) return { ...DEFAULT_WORKDIR_POSITION, maxHeight: `calc(100vh - ${DEFAULT_WORKDIR_POSITION.top + EDGE_GAP}px)` };
  if (anchor.bottom !== undefined) {
    return { left: anchor.left, bottom: anchor.bottom, maxHeight: `calc(100vh - ${anchor.bottom + EDGE_GAP}px)` };
  }
  const top = anchor.top ?? DEFAULT_WORKDIR_POSITION.top;
  return { left: anchor.left, top, maxHeight: `calc(100vh - ${top + EDGE_GAP}px)` };
}

export function WorkdirPop({ anchor, recent, current, onPick, onBrowse, onClose }: WorkdirPopProps) {
  useLang();
  const [query, setQuery] = useState("");
  const search = useRef<HTMLInputElement>(null);
  useEffect(() => {
    const timer = setTimeout(() => search.current?.focus(), SEARCH_FOCUS_DELAY_MS);
    return () => clearTimeout(timer);
  }, []);

  const items = workdirItems(recent, current, query);
  const pick = (path: string) => {
    if (path !== current) onPick(path);
    onClose();
  };
  const onKeyDown = (e: KeyboardEvent<HTMLInputElement>) => {
    if (e.key === "Enter") {
      e.preventDefault();
      // The first row, whichever it is: Enter on the current folder sends it again.
      if (items.length > 0) onPick(items[0]);
      onClose();
    } else if (e.key === "Escape") {
      e.preventDefault();
      e.stopPropagation();
      onClose();
    }
  };

  return (
    <div className="workdir-mask" data-testid="workdir-mask" onMouseDown={(e) => e.target === e.currentTarget && onClose()}>
      <div className="workdir-pop" data-testid="workdir-pop" role="dialog" aria-label={t("workdir.title")} style={position(anchor)}>
        <div className="workdir-head">
          <Folder size={14} aria-hidden />
          <span className="workdir-title">{t("workdir.title")}</span>
          <Shortcut keys={["mod", "O"]} compact />
        </div>
        <input
          ref={search}
          type="text"
          className="workdir-search"
          data-testid="workdir-search"
          value={query}
          placeholder={t("workdir.searchPlaceholder")}
          aria-label={t("workdir.searchPlaceholder")}
          spellCheck={false}
          onChange={(e) => setQuery(e.target.value)}
          onKeyDown={onKeyDown}
        />
        <div className="workdir-list" role="listbox" aria-label={t("workdir.title")}>
          {items.length === 0 ? (
            <div className="workdir-empty">{t("workdir.empty")}</div>
          ) : (
            items.map((path) => (
              <button
                key={path}
                type="button"
                role="option"
                aria-selected={path === current}
                className={`workdir-row${path === current ? " is-current" : ""}`}
                data-testid="workdir-row"
                data-path={path}
                title={path}
                onClick={() => pick(path)}
              >
                <Folder size={14} aria-hidden className="workdir-row-icon" />
                <span className="workdir-row-text">
                  <span className="workdir-row-name">{folderName(path)}</span>
                  <span className="workdir-row-path">{path}</span>
                </span>
                {path === current && <Check size={14} aria-hidden className="workdir-row-check" />}
              </button>
            ))
          )}
        </div>
        <div className="workdir-foot">
          <button
            type="button"
            className="workdir-browse"
            data-testid="workdir-browse"
            onClick={() => {
              onClose();
              onBrowse();
            }}
          >
            <FolderOpen size={14} aria-hidden />
            {t("workdir.browse")}
          </button>
        </div>
      </div>
    </div>
  );
}
