// The palette's commands for the tab as it is now. The main actions come first
// and are listed as soon as the palette opens; the rest (panels, themes, saved
// sessions) are found by typing, so the opened palette stays a short list.
import {
  Briefcase,
  ClipboardCopy,
  Copy,
  Eraser,
  FileDown,
  FolderOpen,
  FolderClock,
  Info,
  MessageSquare,
  Moon,
  PanelLeft,
  PanelRight,
  Plus,
  Search,
  Settings,
  SquarePen,
  Square,
  Sun,
  TextCursorInput,
  X,
  type LucideIcon,
} from "lucide-react";
import { THEME_STYLES, themeForStyle, type ThemeStyle } from "../../appearance/theme";
import { t, type TKey } from "../../i18n";
import type { SessionInfo } from "../../protocol";
import { savedSessionTitle } from "../../runtime/session-title";

/** The palette's groups, in display order. */
export type CommandGroup = "nav" | "action" | "workspace" | "settings" | "sessions";
export const COMMAND_GROUPS: readonly CommandGroup[] = ["nav", "action", "workspace", "settings", "sessions"];

export const GROUP_LABEL_KEYS: Readonly<Record<CommandGroup, TKey>> = {
  nav: "palette.groupNav",
  action: "palette.groupAction",
  workspace: "palette.groupWorkspace",
  settings: "palette.groupSettings",
  sessions: "palette.groupSessions",
};

export interface Command {
  id: string;
  label: string;
  hint?: string;
  icon: LucideIcon;
  /** Key names as `Shortcut` draws them. */
  shortcut?: readonly string[];
  group: CommandGroup;
  /** Listed only for a query it matches. */
  searchOnly?: boolean;
  run: () => void;
}

export interface CommandHandlers {
  newChat(): void;
  clearChat(): void;
  focusComposer(): void;
  /** Opens the find bar over the thread. */
  openFind(): void;
  /** Opens the settings dialog at its general page. */
  openSettings(): void;
  about(): void;
  abort(): void;
  copyLastReply(): void;
  copyConversation(): void;
  exportMarkdown(): void;
  pickWorkspace(): void;
  newTab(): void;
  closeTab(): void;
  flashToast(text: string): void;
  busy: boolean;
  /** More than one tab is open. */
  canCloseTab: boolean;
  /** The conversation has items. */
  hasMessages: boolean;

  // Found by typing.
  toggleSidebar(): void;
  toggleContextPanel(): void;
  toggleJobs(): void;
  openWorkspaceSwitcher(): void;
  themeStyle: ThemeStyle;
  setThemeStyle(style: ThemeStyle): void;
  /** The saved sessions as the agent lists them; the current one is left out. */
  sessions: readonly SessionInfo[];
  currentSession?: string;
  loadSession(name: string): void;
}

const STYLE_NAME: Readonly<Record<ThemeStyle, [TKey, TKey]>> = {
  graphite: ["settings.themeStyleGraphite", "settings.themeStyleGraphiteDesc"],
  sandstone: ["settings.themeStyleSandstone", "settings.themeStyleSandstoneDesc"],
  porcelain: ["settings.themeStylePorcelain", "settings.themeStylePorcelainDesc"],
  midnight: ["settings.themeStyleMidnight", "settings.themeStyleMidnightDesc"],
};

function themeCommands(h: CommandHandlers): Command[] {
  return THEME_STYLES.filter((style) => style !== h.themeStyle).map((style) => {
    const [name, desc] = STYLE_NAME[style];
    return {
      id: `theme:${style}`,
      label: t("palette.theme", { style: t(name) }),
      hint: t(desc),
      icon: themeForStyle(style) === "dark" ? Moon : Sun,
      group: "settings",
      searchOnly: true,
      run: () => h.setThemeStyle(style),
    };
  });
}

function sessionCommands(h: CommandHandlers): Command[] {
  const out: Command[] = [];
  for (const session of h.sessions) {
    if (session.name === h.currentSession) continue;
    out.push({
      id: `session:${session.name}`,
      label: savedSessionTitle(session),
      hint: t("sidebarPanel.messageCount", { count: session.messageCount }),
      icon: MessageSquare,
      group: "sessions",
      searchOnly: true,
      run: () => h.loadSession(session.name),
    });
  }
  return out;
}

/** The commands in display order; conditional ones only while their condition holds. */
export function buildCommands(h: CommandHandlers): Command[] {
  const when = (condition: boolean, command: Command): Command[] => (condition ? [command] : []);
  return [
    {
      id: "new-chat",
      label: t("palette.newChat"),
      hint: t("palette.newChatHint"),
      icon: SquarePen,
      shortcut: ["mod", "N"],
      group: "nav",
      run: () => {
        h.newChat();
        h.flashToast(t("app.toast.newSession"));
      },
    },
    {
      id: "new-tab",
      label: t("palette.newTab"),
      hint: t("palette.newTabHint"),
      icon: Plus,
      shortcut: ["mod", "T"],
      group: "nav",
      run: h.newTab,
    },
    ...when(h.canCloseTab, {
      id: "close-tab",
      label: t("palette.closeTab"),
      hint: t("palette.closeTabHint"),
      icon: X,
      shortcut: ["mod", "W"],
      group: "nav",
      run: h.closeTab,
    }),
    {
      id: "focus-composer",
      label: t("palette.focusComposer"),
      icon: TextCursorInput,
      shortcut: ["mod", "L"],
      group: "nav",
      run: h.focusComposer,
    },
    ...when(h.hasMessages, {
      id: "find",
      label: t("find.label"),
      hint: t("find.paletteHint"),
      icon: Search,
      shortcut: ["mod", "F"],
      group: "nav",
      searchOnly: true,
      run: h.openFind,
    }),
    {
      id: "toggle-sidebar",
      label: t("palette.toggleSidebar"),
      hint: t("palette.toggleSidebarHint"),
      icon: PanelLeft,
      shortcut: ["mod", "B"],
      group: "nav",
      searchOnly: true,
      run: h.toggleSidebar,
    },
    {
      id: "toggle-context-panel",
      label: t("palette.toggleContextPanel"),
      hint: t("palette.toggleContextPanelHint"),
      icon: PanelRight,
      shortcut: ["mod", "alt", "B"],
      group: "nav",
      searchOnly: true,
      run: h.toggleContextPanel,
    },
    ...when(h.busy, {
      id: "abort",
      label: t("palette.abort"),
      hint: t("palette.abortHint"),
      icon: Square,
      shortcut: ["esc"],
      group: "action",
      run: h.abort,
    }),
    ...when(h.hasMessages, {
      id: "copy-last",
      label: t("palette.copyLast"),
      hint: t("palette.copyLastHint"),
      icon: Copy,
      group: "action",
      run: h.copyLastReply,
    }),
    ...when(h.hasMessages, {
      id: "copy-conv",
      label: t("palette.copyConv"),
      hint: t("palette.copyConvHint"),
      icon: ClipboardCopy,
      group: "action",
      run: h.copyConversation,
    }),
    ...when(h.hasMessages, {
      id: "export-md",
      label: t("palette.exportMd"),
      hint: t("palette.exportMdHint"),
      icon: FileDown,
      group: "action",
      run: h.exportMarkdown,
    }),
    ...when(h.hasMessages, {
      id: "clear-chat",
      label: t("palette.clearChat"),
      hint: t("palette.clearChatHint"),
      icon: Eraser,
      group: "action",
      run: () => {
        h.clearChat();
        h.flashToast(t("app.toast.cleared"));
      },
    }),
    {
      id: "jobs",
      label: t("palette.jobs"),
      hint: t("palette.jobsHint"),
      icon: Briefcase,
      shortcut: ["mod", "J"],
      group: "action",
      searchOnly: true,
      run: h.toggleJobs,
    },
    {
      id: "pick-workspace",
      label: t("palette.pickWorkspace"),
      hint: t("palette.pickWorkspaceHint"),
      icon: FolderOpen,
      group: "workspace",
      run: h.pickWorkspace,
    },
    {
      id: "recent-workspaces",
      label: t("palette.recentWorkspaces"),
      hint: t("palette.recentWorkspacesHint"),
      icon: FolderClock,
      shortcut: ["mod", "O"],
      group: "workspace",
      searchOnly: true,
      run: h.openWorkspaceSwitcher,
    },
    {
      id: "settings",
      label: t("palette.settings"),
      hint: t("palette.settingsHint"),
      icon: Settings,
      group: "settings",
      run: h.openSettings,
    },
    { id: "about", label: t("palette.about"), icon: Info, group: "settings", run: h.about },
    ...themeCommands(h),
    ...sessionCommands(h),
  ];
}
