// Imports sessions from other coding apps: every session of the apps found
// (Detected), or one file named by its path (Custom).
import { useEffect, useId, useLayoutEffect, useRef, useState, type KeyboardEvent, type RefObject } from "react";
import { Bot, RefreshCw, Terminal, Upload, X } from "lucide-react";
import { t } from "../../i18n";
import type { ExternalSessionApp, ExternalSessionSource } from "../../protocol";
import { nextImportSelection, toggleImportSource } from "./import-selection";
import { POPOVER_MARGIN } from "./popover-placement";
import { usePlacement } from "./use-placement";

export interface PendingImport {
  x: number;
  y: number;
}

export interface SessionImportPopoverProps {
  pending: PendingImport;
  apps: readonly ExternalSessionApp[];
  /** The popover's element: measured to keep it in the window, and told apart from presses outside it. */
  popoverRef: RefObject<HTMLDivElement | null>;
  onRescan: () => void;
  onImportAll: (sources: ExternalSessionSource[]) => void;
  onImportFile: (source: ExternalSessionSource, path: string, name?: string) => void;
  /** The file dialog; the chosen path, or null when cancelled. */
  onBrowse: () => Promise<string | null>;
  onClose: () => void;
}

type Mode = "detected" | "custom";

function AppRow({ app, selected, onToggle }: { app: ExternalSessionApp; selected: boolean; onToggle: () => void }) {
  const Icon = app.source === "claude" ? Terminal : Bot;
  const on = selected && app.available;
  return (
    <button
      type="button"
      className="import-app"
      data-testid="import-app"
      data-source={app.source}
      role="switch"
      aria-checked={on}
      disabled={!app.available}
      onClick={onToggle}
    >
      <Icon size={14} aria-hidden className="import-app-icon" />
      <span className="import-app-text">
        <span className="import-app-label">{app.label}</span>
        <span className="import-app-count">
          {app.available ? t("sidebarPanel.importSessionCount", { count: app.sessionCount }) : t("sidebarPanel.importNotFound")}
        </span>
      </span>
      <span className={`import-switch${on ? " is-on" : ""}`} aria-hidden />
    </button>
  );
}

export function SessionImportPopover({
  pending,
  apps,
  popoverRef,
  onRescan,
  onImportAll,
  onImportFile,
  onBrowse,
  onClose,
}: SessionImportPopoverProps) {
  const pathField = useRef<HTMLInputElement>(null);
  // Every tab has its own sidebar: the labels' ids must differ between them.
  const id = useId();
  const { left, top } = usePlacement(popoverRef, pending.x, pending.y);
  const [mode, setMode] = useState<Mode>("detected");
  const [selected, setSelected] = useState<readonly ExternalSessionSource[]>(() => nextImportSelection([], apps));
  const [source, setSource] = useState<ExternalSessionSource>("claude");
  const [path, setPath] = useState("");
  const [name, setName] = useState("");

  // Every new list of apps (each scan answers with one) re-applies the selection rule.
  const seenApps = useRef(apps);
  useEffect(() => {
    if (seenApps.current === apps) return;
    seenApps.current = apps;
    setSelected((current) => nextImportSelection(current, apps));
  }, [apps]);
  useLayoutEffect(() => {
    if (mode === "custom") pathField.current?.focus();
  }, [mode]);

  const chosen = selected.filter((s) => apps.some((a) => a.source === s && a.available));
  const continueAll = () => {
    if (chosen.length === 0) return;
    onImportAll([...chosen]);
    onClose();
  };
  const importFile = () => {
    const trimmed = path.trim();
    if (trimmed === "") return;
    const trimmedName = name.trim();
    onImportFile(source, trimmed, trimmedName === "" ? undefined : trimmedName);
    onClose();
  };
  const onFieldKey = (e: KeyboardEvent<HTMLInputElement>) => {
    if (e.key !== "Enter") return;
    e.preventDefault();
    importFile();
  };
  const browse = async () => {
    try {
      const picked = await onBrowse();
      if (picked) setPath(picked);
    } catch (error) {
      console.error("session import browse failed", error);
    }
  };

  return (
    <div
      ref={popoverRef}
      className="sidebar-popover import-popover"
      data-testid="import-popover"
      role="dialog"
      aria-label={t("sidebarPanel.importSessions")}
      // Switching to a file of its own makes it taller after it was placed: on a short window
      // it scrolls down to its buttons rather than pressing its fields flat.
      style={{ left, top, maxHeight: `calc(100vh - ${top + POPOVER_MARGIN}px)` }}
    >
      <div className="import-head">
        <span className="import-title">{t("sidebarPanel.importSessions")}</span>
        <button type="button" className="session-action" title={t("sidebarPanel.cancel")} aria-label={t("sidebarPanel.cancel")} onClick={onClose}>
          <X size={12} aria-hidden />
        </button>
      </div>
      <div className="import-modes" role="tablist">
        {(["detected", "custom"] as const).map((m) => (
          <button
            key={m}
            type="button"
            role="tab"
            aria-selected={mode === m}
            className={`import-mode${mode === m ? " is-active" : ""}`}
            data-testid={`import-mode-${m}`}
            onClick={() => setMode(m)}
          >
            {t(m === "detected" ? "sidebarPanel.importDetected" : "sidebarPanel.importCustom")}
          </button>
        ))}
      </div>
      {mode === "detected" ? (
        <div className="import-body">
          <div className="import-found-head">
            <span>{t("sidebarPanel.importFoundApps")}</span>
            <button type="button" className="session-action" title={t("sidebarPanel.refresh")} aria-label={t("sidebarPanel.refresh")} onClick={onRescan}>
              <RefreshCw size={12} aria-hidden />
            </button>
          </div>
          {apps.length === 0 ? (
            <div className="sidebar-note">{t("sidebarPanel.importScanning")}</div>
          ) : (
            <div className="import-apps">
              {apps.map((app) => (
                <AppRow
                  key={app.source}
                  app={app}
                  selected={selected.includes(app.source)}
                  onToggle={() => setSelected((s) => toggleImportSource(s, app))}
                />
              ))}
            </div>
          )}
          <p className="import-hint">{t("sidebarPanel.importPrivacyHint")}</p>
          <div className="popover-buttons">
            <button type="button" className="popover-button" onClick={onClose}>
              {t("sidebarPanel.cancel")}
            </button>
            <button
              type="button"
              className="popover-button is-primary"
              data-testid="import-continue"
              disabled={chosen.length === 0}
              onClick={continueAll}
            >
              {t("sidebarPanel.continue")}
            </button>
          </div>
        </div>
      ) : (
        <div className="import-body">
          <label className="import-label">{t("sidebarPanel.importSource")}</label>
          <div className="import-sources" role="radiogroup" aria-label={t("sidebarPanel.importSource")}>
            {(["claude", "codex"] as const).map((s) => (
              <button
                key={s}
                type="button"
                role="radio"
                aria-checked={source === s}
                className={`import-source${source === s ? " is-active" : ""}`}
                onClick={() => setSource(s)}
              >
                {t(s === "claude" ? "sidebarPanel.importFromClaude" : "sidebarPanel.importFromCodex")}
              </button>
            ))}
          </div>
          <label className="import-label" htmlFor={`${id}-path`}>
            {t("sidebarPanel.importPath")}
          </label>
          <div className="import-path-row">
            <input
              id={`${id}-path`}
              ref={pathField}
              className="import-field"
              data-testid="import-path"
              value={path}
              placeholder={t("sidebarPanel.importPath")}
              spellCheck={false}
              onChange={(e) => setPath(e.target.value)}
              onKeyDown={onFieldKey}
            />
            <button type="button" className="popover-button" data-testid="import-browse" onClick={() => void browse()}>
              {t("sidebarPanel.browse")}
            </button>
          </div>
          <label className="import-label" htmlFor={`${id}-name`}>
            {t("sidebarPanel.importName")}
          </label>
          <input
            id={`${id}-name`}
            className="import-field"
            data-testid="import-name"
            value={name}
            placeholder={t("sidebarPanel.importNamePlaceholder")}
            spellCheck={false}
            onChange={(e) => setName(e.target.value)}
            onKeyDown={onFieldKey}
          />
          <div className="popover-buttons">
            <button type="button" className="popover-button" onClick={onClose}>
              {t("sidebarPanel.cancel")}
            </button>
            <button
              type="button"
              className="popover-button is-primary"
              data-testid="import-confirm"
              disabled={path.trim() === ""}
              onClick={importFile}
            >
              <Upload size={12} aria-hidden />
              {t("sidebarPanel.importConfirm")}
            </button>
          </div>
        </div>
      )}
    </div>
  );
}
