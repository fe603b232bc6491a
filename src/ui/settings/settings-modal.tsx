// The settings dialog over the active tab: a navigation column of pages, the
// page's head and its body. Agent settings are sent through the tab's
// operations and shown as the agent reports them back; appearance and language
// apply locally at once.
import { useCallback, useEffect, useId, useRef, useState, type KeyboardEvent, type MouseEvent } from "react";
import { useSurface } from "../common/use-surface";
import { X } from "lucide-react";
import { t, useLang } from "../../i18n";
import type { TabOperations } from "../../runtime/operations";
import type { SettingsPage } from "../../runtime/ui-state";
import type { Settings, State } from "../../state";
import { DiscardingContext } from "./leave-field";
import { SETTINGS_PAGES, pageInfo } from "./pages";
import { BillingPage } from "./pages/billing-page";
import { GeneralPage } from "./pages/general-page";
import { McpPage } from "./pages/mcp-page";
import { MemoryPage } from "./pages/memory-page";
import { ModelsPage } from "./pages/models-page";
import { RulesPage } from "./pages/rules-page";
import { ShortcutsPage } from "./pages/shortcuts-page";
import { SkillsPage } from "./pages/skills-page";
import "./settings.css";

export interface SettingsModalProps {
  page: SettingsPage;
  state: State;
  /** The tab's settings; the dialog is drawn only once the agent has reported them. */
  settings: Settings;
  workspaceDir: string | undefined;
  ops: TabOperations;
  /** Only the focused tab's dialog answers Escape. */
  active: boolean;
}

const FOCUSABLE = "button:not([disabled]), input:not([disabled]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex='-1'])";

/** Tab and Shift+Tab wrap around inside the dialog instead of reaching the tab behind it. */
function keepFocusInside(e: KeyboardEvent<HTMLDivElement>): void {
  const focusable = [...e.currentTarget.querySelectorAll<HTMLElement>(FOCUSABLE)];
  if (focusable.length === 0) return;
  const first = focusable[0];
  const last = focusable[focusable.length - 1];
  const active = document.activeElement;
  if (e.shiftKey && (active === first || active === e.currentTarget)) {
    e.preventDefault();
    last.focus();
  } else if (!e.shiftKey && active === last) {
    e.preventDefault();
    first.focus();
  }
}

export function SettingsModal({ page, state, settings, workspaceDir, ops }: SettingsModalProps) {
  useLang();
  const titleId = useId();
  const dialog = useRef<HTMLDivElement>(null);
  const pressStartedOnMask = useRef(false);
  const discarding = useRef(false);
  const isDiscarding = useCallback(() => discarding.current, []);
  // Lives as long as the dialog: switching pages keeps the QQ card as it was.
  const [qqCardOpen, setQQCardOpen] = useState(false);

  useEffect(() => {
    const before = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    dialog.current?.focus();
    return () => {
      if (before?.isConnected) before.focus();
    };
  }, []);

  // Escape closes the dialog without saving the field being edited. Pressed
  // inside the dialog it goes no further, so it can never also stop the turn
  // behind it; pressed elsewhere it is left to whatever claimed it first (an
  // open palette above the dialog, say).
  const closeDiscarding = useCallback(() => {
    discarding.current = true;
    ops.closeSettings();
  }, [ops]);
  const onDialogKeyDown = (e: KeyboardEvent<HTMLDivElement>) => {
    if (e.key === "Tab") return keepFocusInside(e);
    if (e.key !== "Escape" || e.nativeEvent.isComposing) return;
    e.preventDefault();
    e.stopPropagation();
    closeDiscarding();
  };
  // Pressed elsewhere, Escape goes through the window's surface stack, which
  // closes whatever lies on top first (an open palette above the dialog, say).
  useSurface(dialog, closeDiscarding);

  // A press that starts inside the dialog and ends over the mask (selecting
  // text, say) is not a click on the mask.
  const onMaskMouseDown = (e: MouseEvent) => {
    pressStartedOnMask.current = e.target === e.currentTarget;
  };
  const onMaskClick = (e: MouseEvent) => {
    if (e.target === e.currentTarget && pressStartedOnMask.current) ops.closeSettings();
    pressStartedOnMask.current = false;
  };

  const info = pageInfo(page);
  return (
    <DiscardingContext.Provider value={isDiscarding}>
      <div className="settings-mask" data-testid="settings-mask" onMouseDown={onMaskMouseDown} onClick={onMaskClick}>
        <div
          ref={dialog}
          className="settings-dialog"
          role="dialog"
          aria-modal="true"
          aria-labelledby={titleId}
          tabIndex={-1}
          data-testid="settings-dialog"
          data-page={page}
          onKeyDown={onDialogKeyDown}
        >
          <nav className="settings-nav" aria-label={t("settings.title")}>
            <div className="settings-nav-title">{t("settings.title")}</div>
            {SETTINGS_PAGES.map(({ id, icon: Icon, label }) => (
              <button
                key={id}
                type="button"
                className="settings-nav-item"
                aria-current={id === page ? "page" : undefined}
                data-page={id}
                onClick={() => ops.openSettings(id)}
              >
                <Icon size={15} aria-hidden />
                <span>{t(label)}</span>
              </button>
            ))}
          </nav>
          <div className="settings-main">
            <header className="settings-head">
              <div className="settings-head-text">
                <h2 id={titleId} className="settings-head-title">
                  {t(info.label)}
                </h2>
                <div className="settings-head-desc">{t(info.desc)}</div>
              </div>
              <button
                type="button"
                className="settings-close"
                aria-label={t("settings.close")}
                title={t("settings.close")}
                data-testid="settings-close"
                onClick={ops.closeSettings}
              >
                <X size={16} aria-hidden />
              </button>
            </header>
            {/* Keyed by page: leaving a page discards its drafts. */}
            <div key={page} className="settings-body">
              {page === "general" && (
                <GeneralPage
                  settings={settings}
                  workspaceDir={workspaceDir}
                  qq={state.qq}
                  ops={ops}
                  qqCardOpen={qqCardOpen}
                  onQQCardOpenChange={setQQCardOpen}
                />
              )}
              {page === "models" && <ModelsPage settings={settings} ops={ops} />}
              {page === "mcp" && <McpPage specs={state.mcpSpecs} bridged={state.mcpBridged} ops={ops} />}
              {page === "skills" && <SkillsPage skills={state.skills} subagentModels={settings.subagentModels} ops={ops} />}
              {page === "memory" && <MemoryPage entries={state.memory} detail={state.memoryDetail} ops={ops} />}
              {page === "rules" && <RulesPage editMode={settings.editMode} ops={ops} />}
              {page === "billing" && <BillingPage balance={state.balance} usage={state.usage} />}
              {page === "shortcuts" && <ShortcutsPage />}
            </div>
          </div>
        </div>
      </div>
    </DiscardingContext.Provider>
  );
}
