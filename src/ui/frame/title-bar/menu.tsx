// The title bar's "More" menu: conversation actions and the two global
// dialogs, for users who do not know the keys.
import { useEffect, useRef, useState, type ComponentType } from "react";
import { Command, Copy, Ellipsis, Eraser, FileDown, Settings } from "lucide-react";
import { t, useLang, type TKey } from "../../../i18n";
import { focusFirstMenuItem, moveMenuFocus } from "../../common/menu-keys";
import { Shortcut } from "../../common/shortcut";
import { useSurface } from "../../common/use-surface";
import "./menu.css";

export interface TitleBarMenuProps {
  /** Copy and export need something to work on. */
  hasItems: boolean;
  onOpenPalette: () => void;
  onCopyConversation: () => void;
  onExportConversation: () => void;
  onClearConversation: () => void;
  onOpenSettings: () => void;
}

interface Row {
  key: TKey;
  icon: ComponentType<{ size?: number }>;
  run: () => void;
  needsItems?: boolean;
  keys?: string[];
}

export function TitleBarMenu(props: TitleBarMenuProps) {
  useLang();
  const [open, setOpen] = useState(false);
  const wrapRef = useRef<HTMLDivElement>(null);
  const buttonRef = useRef<HTMLButtonElement>(null);

  useEffect(() => {
    if (!open) return;
    const onPress = (e: globalThis.MouseEvent) => {
      if (!wrapRef.current?.contains(e.target as Node)) setOpen(false);
    };
    // Capture phase: the window buttons stop their presses from bubbling, yet
    // pressing them is still a press outside the menu.
    document.addEventListener("mousedown", onPress, true);
    return () => document.removeEventListener("mousedown", onPress, true);
  }, [open]);

  const rows: Row[] = [
    { key: "app.titlebar.commandPalette", icon: Command, run: props.onOpenPalette, keys: ["mod", "K"] },
    { key: "app.titlebar.copyMd", icon: Copy, run: props.onCopyConversation, needsItems: true },
    { key: "app.titlebar.exportMd", icon: FileDown, run: props.onExportConversation, needsItems: true },
    { key: "app.titlebar.clearChat", icon: Eraser, run: props.onClearConversation },
    { key: "app.titlebar.settings", icon: Settings, run: props.onOpenSettings, keys: ["mod", ","] },
  ];

  /** Closing from the keyboard or by a choice gives the focus back to the menu's button. */
  const closeToButton = () => {
    buttonRef.current?.focus();
    setOpen(false);
  };

  const choose = (row: Row) => {
    // First, so a dialog the row opens returns the focus there when it closes.
    closeToButton();
    // Rows that need a conversation stay clickable but inert, so the menu
    // still closes as for any other choice.
    if (row.needsItems && !props.hasItems) return;
    row.run();
  };

  const moreLabel = t("app.titlebar.more");
  return (
    <div className="titlebar-menu-wrap" ref={wrapRef}>
      <button
        ref={buttonRef}
        type="button"
        className={`titlebar-icon-button${open ? " is-active" : ""}`}
        title={moreLabel}
        aria-label={moreLabel}
        aria-haspopup="menu"
        aria-expanded={open}
        onClick={() => setOpen((o) => !o)}
      >
        <Ellipsis size={16} />
      </button>
      {open && (
        <MenuList
          label={moreLabel}
          rows={rows}
          hasItems={props.hasItems}
          onChoose={choose}
          onEscape={closeToButton}
          onLeave={() => setOpen(false)}
        />
      )}
    </div>
  );
}

/** The open menu: on the surface stack while it is drawn, its first row focused. */
function MenuList(props: {
  label: string;
  rows: Row[];
  hasItems: boolean;
  onChoose: (row: Row) => void;
  onEscape: () => void;
  onLeave: () => void;
}) {
  const menuRef = useRef<HTMLDivElement>(null);
  useSurface(menuRef, props.onEscape);
  useEffect(() => focusFirstMenuItem(menuRef.current), []);
  return (
    <div
      ref={menuRef}
      className="titlebar-menu"
      role="menu"
      aria-label={props.label}
      onKeyDown={(e) => {
        // Tab leaves the menu, and the menu closes behind it.
        if (e.key === "Tab") props.onLeave();
        else moveMenuFocus(e);
      }}
    >
      {props.rows.map((row) => {
        const inert = row.needsItems === true && !props.hasItems;
        const Icon = row.icon;
        return (
          <button
            key={row.key}
            type="button"
            role="menuitem"
            className={`titlebar-menu-row${inert ? " is-inert" : ""}`}
            aria-disabled={inert || undefined}
            onClick={() => props.onChoose(row)}
          >
            <Icon size={14} />
            <span className="titlebar-menu-label">{t(row.key)}</span>
            {row.keys && <Shortcut keys={row.keys} />}
          </button>
        );
      })}
    </div>
  );
}
