// The title bar's "More" menu: conversation actions and the two global
// dialogs, for users who do not know the keys.
import { useEffect, useRef, useState, type ComponentType } from "react";
import { Command, Copy, Ellipsis, Eraser, FileDown, Settings } from "lucide-react";
import { t, useLang, type TKey } from "../../../i18n";
import { Shortcut } from "../../common/shortcut";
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

  const choose = (row: Row) => {
    setOpen(false);
    // Rows that need a conversation stay clickable but inert, so the menu
    // still closes as for any other choice.
    if (row.needsItems && !props.hasItems) return;
    row.run();
  };

  const moreLabel = t("app.titlebar.more");
  return (
    <div className="titlebar-menu-wrap" ref={wrapRef}>
      <button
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
        <div className="titlebar-menu" role="menu">
          {rows.map((row) => {
            const inert = row.needsItems === true && !props.hasItems;
            const Icon = row.icon;
            return (
              <button
                key={row.key}
                type="button"
                role="menuitem"
                className={`titlebar-menu-row${inert ? " is-inert" : ""}`}
                aria-disabled={inert || undefined}
                onClick={() => choose(row)}
              >
                <Icon size={14} />
                <span className="titlebar-menu-label">{t(row.key)}</span>
                {row.keys && <Shortcut keys={row.keys} />}
              </button>
            );
          })}
        </div>
      )}
    </div>
  );
}
