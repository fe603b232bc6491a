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
    // Keys on the close button belong to the close button.
    if (e.target !== e.currentTarget) return;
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
  return (
    <div
      role="tab"
      tabIndex={0}
      aria-selected={props.focused}
      className={`tab${props.focused ? " is-focused" : ""}`}
      title={tabTooltip(tab.workspaceDir)}
      data-tab-id={tab.id}
      onClick={focus}
      onKeyDown={onKeyDown}
    >
      <span className="tab-dot" aria-hidden="true" />
      <span className="tab-label">{label}</span>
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

export function TabBar(props: TabBarProps) {
  useLang();
  return (
    <div className="tabbar">
      <div className="tabbar-tabs" role="tablist">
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
    </div>
  );
}
