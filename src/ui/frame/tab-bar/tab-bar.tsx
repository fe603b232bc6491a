// The row of workspace tabs above each tab's content.
import type { KeyboardEvent, MouseEvent } from "react";
import { Plus } from "lucide-react";
import { t, useLang } from "../../../i18n";
import type { TabMeta } from "../../../root/state";
import { localizeShortcutText } from "../../common/shortcut";
import { tabLabel, tabTooltip } from "./label";
import "./tab-bar.css";

export interface TabBarProps {
  tabs: readonly TabMeta[];
  /** The focused tab's id, or "" when none. */
  focusedId: string;
  onFocusTab: (id: string) => void;
  onCloseTab: (id: string) => void;
  onNewTab: () => void;
  /** False while a single tab is open: the last tab cannot be closed. */
  canCloseTab: boolean;
}

function TabItem(props: {
  tab: TabMeta;
  focused: boolean;
  closable: boolean;
  onFocus: (id: string) => void;
  onClose: (id: string) => void;
}) {
  const { tab } = props;
  const label = tabLabel(tab.workspaceDir);
  const focus = () => {
    if (!props.focused) props.onFocus(tab.id);
  };
  const onKeyDown = (e: KeyboardEvent) => {
    if (e.key === "Enter" || e.key === " ") {
      e.preventDefault();
      focus();
    }
  };
  const onClose = (e: MouseEvent) => {
    // Closing a tab must not also focus it.
    e.stopPropagation();
    props.onClose(tab.id);
  };
  // The close button sits beside the tab, not inside it: a tab is one control.
  return (
    <div className={`tab${props.focused ? " is-focused" : ""}`} onClick={focus}>
      <div
        role="tab"
        // Tab reaches the tab bar once, at the focused tab; the arrows move between tabs.
        tabIndex={props.focused ? 0 : -1}
        aria-selected={props.focused}
        className="tab-select"
        title={tabTooltip(tab.workspaceDir)}
        data-tab-id={tab.id}
        onKeyDown={onKeyDown}
      >
        <span className="tab-dot" aria-hidden="true" />
        <span className="tab-label">{label}</span>
      </div>
      {props.closable && (
        <button type="button" className="tab-close" aria-label={t("palette.closeTab")} onClick={onClose}>
          <svg width="8" height="8" viewBox="0 0 8 8" aria-hidden="true" focusable="false">
            <path d="M1 1 L7 7 M7 1 L1 7" fill="none" stroke="currentColor" strokeWidth="1.3" strokeLinecap="round" />
          </svg>
        </button>
      )}
    </div>
  );
}

/** Left and right arrows (Home, End) move the keyboard focus along the tabs without switching. */
function moveAlongTabs(e: KeyboardEvent<HTMLElement>) {
  const tabs = Array.from(e.currentTarget.querySelectorAll<HTMLElement>('[role="tab"]'));
  const at = tabs.indexOf(e.target as HTMLElement);
  if (at < 0) return;
  const next = { ArrowRight: at + 1, ArrowLeft: at - 1, Home: 0, End: tabs.length - 1 }[e.key];
  if (next === undefined) return;
  e.preventDefault();
  tabs[(next + tabs.length) % tabs.length].focus();
}

export function TabBar(props: TabBarProps) {
  useLang();
  return (
    <nav className="tabbar" aria-label={t("a11y.tabBar")}>
      <div className="tabbar-tabs" role="tablist" onKeyDown={moveAlongTabs}>
        {props.tabs.map((tab) => (
          <TabItem
            key={tab.id}
            tab={tab}
            focused={tab.id === props.focusedId}
            closable={props.canCloseTab}
            onFocus={props.onFocusTab}
            onClose={props.onCloseTab}
          />
        ))}
      </div>
      <button
        type="button"
        className="tabbar-new"
        title={localizeShortcutText(t("app.tab.newTabTitle"))}
        onClick={props.onNewTab}
      >
        <Plus size={12} />
        <span>{t("app.tab.newTab")}</span>
      </button>
    </nav>
  );
}
