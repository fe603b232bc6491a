// The window's title bar. The window has no native frame, so this row also
// carries the window buttons and the regions that move the window.
import { useRef, type MouseEvent, type ReactNode } from "react";
import { PanelLeft, PanelRight } from "lucide-react";
import { t, useLang } from "../../../i18n";
import { isMacPlatform, localizeShortcutText } from "../../common/shortcut";
import { TitleBarMenu } from "./menu";
import { startWindowDrag, toggleMaximizeWindow } from "./actions";
import { MacWindowControls, WindowButtons } from "./window-buttons";
import { useWindowMaximized } from "./use-maximized";
import "./title-bar.css";

export interface TitleBarProps {
  /** The session title; the model crumb shows only while it is not empty. */
  sessionTitle: string;
  /** The agent's model name, when known. */
  model?: string;
  sidebarOpen: boolean;
  contextPanelOpen: boolean;
  /** Whether the conversation has items; copy and export do nothing without. */
  hasItems: boolean;
  onToggleSidebar: () => void;
  onToggleContextPanel: () => void;
  onOpenPalette: () => void;
  /** Opens the settings dialog at its General page. */
  onOpenSettings: () => void;
  onCopyConversation: () => void;
  onExportConversation: () => void;
  onClearConversation: () => void;
}

/**
 * Press-and-move moves the window; a double press maximizes or restores it.
 * The double press is caught on the second mousedown because the move grab
 * started by the first press can swallow the later click events; dblclick
 * covers engines that report no click count on mousedown.
 */
function useDragRegion() {
  const toggledOnPress = useRef(false);
  const onMouseDown = (e: MouseEvent) => {
    if (e.button !== 0) return;
    // Click counts keep growing across quick double presses (3, 4, …): every
    // even count completes another double press.
    if (e.detail >= 2 && e.detail % 2 === 0) {
      toggledOnPress.current = true;
      toggleMaximizeWindow();
      return;
    }
    if (e.detail > 2) return;
    toggledOnPress.current = false;
    startWindowDrag();
  };
  const onDoubleClick = () => {
    if (toggledOnPress.current) {
      toggledOnPress.current = false;
      return;
    }
    toggleMaximizeWindow();
  };
  return { onMouseDown, onDoubleClick };
}

function PanelToggle(props: { label: string; active: boolean; onToggle: () => void; children: ReactNode }) {
  return (
    <button
      type="button"
      className={`titlebar-icon-button${props.active ? " is-active" : ""}`}
      title={props.label}
      aria-label={props.label}
      aria-pressed={props.active}
      onClick={props.onToggle}
    >
      {props.children}
    </button>
  );
}

export function TitleBar(props: TitleBarProps) {
  useLang();
  const maximized = useWindowMaximized();
  const drag = useDragRegion();
  const mac = isMacPlatform();

  return (
    <header className="titlebar">
      {mac && <MacWindowControls maximized={maximized} />}
      <PanelToggle
        label={localizeShortcutText(t("app.titlebar.sidebar"))}
        active={props.sidebarOpen}
        onToggle={props.onToggleSidebar}
      >
        <PanelLeft size={16} />
      </PanelToggle>
      <div className="titlebar-brand" data-drag-region="" {...drag}>
        <span className="brand-mark" aria-hidden="true" />
        <span className="brand-name">Veldrane</span>
        {props.sessionTitle !== "" && (
          <span className="titlebar-crumb">
            <span className="titlebar-crumb-sep">/</span>
            <span className="titlebar-crumb-model">{props.model || "—"}</span>
          </span>
        )}
      </div>
      <div className="titlebar-stretch" data-drag-region="" {...drag} />
      <PanelToggle
        label={t("app.titlebar.contextPanel")}
        active={props.contextPanelOpen}
        onToggle={props.onToggleContextPanel}
      >
        <PanelRight size={16} />
      </PanelToggle>
      <TitleBarMenu
        hasItems={props.hasItems}
        onOpenPalette={props.onOpenPalette}
        onCopyConversation={props.onCopyConversation}
        onExportConversation={props.onExportConversation}
        onClearConversation={props.onClearConversation}
        onOpenSettings={props.onOpenSettings}
      />
      {!mac && <WindowButtons maximized={maximized} />}
    </header>
  );
}
