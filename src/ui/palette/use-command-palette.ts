// A tab's palette: its open flag (kept by the tab runtime, so each tab has its
// own and a hidden tab's palette stays as it was) and the command list, built
// afresh from the tab's state while the palette is open. Ctrl+K is read by the
// tab's key map (runtime/keys.ts), which only the focused tab listens to.
import { useMemo } from "react";
import { setThemeStyle, useAppearance } from "../../appearance/theme";
import { useLang } from "../../i18n";
import type { TabRuntime } from "../../runtime";
import { buildCommands, type Command, type CommandHandlers } from "./commands";

export interface CommandPaletteState {
  open: boolean;
  setOpen: (open: boolean) => void;
  /** Empty while closed: nothing is built for a palette nobody sees. */
  commands: readonly Command[];
}

const NO_COMMANDS: readonly Command[] = [];

export function useCommandPalette(runtime: TabRuntime): CommandPaletteState {
  const { ops, state, ui } = runtime;
  const open = ui.paletteOpen;
  const lang = useLang();
  const { style } = useAppearance();
  const { busy, sessions, currentSession } = state;
  const { canCloseTab, hasMessages } = runtime;

  const commands = useMemo(() => {
    if (!open) return NO_COMMANDS;
    const handlers: CommandHandlers = {
      newChat: ops.newChat,
      clearChat: ops.clearConversation,
      focusComposer: ops.focusComposer,
      openFind: ops.openFind,
      openSettings: () => ops.openSettings("general"),
      about: ops.openAbout,
      abort: ops.abort,
      copyLastReply: () => void ops.copyLastReply(),
      copyConversation: ops.copyConversation,
      exportMarkdown: () => void ops.exportConversation(),
      pickWorkspace: () => void ops.pickWorkspace(),
      newTab: ops.newTab,
      closeTab: ops.closeThisTab,
      flashToast: (text) => ops.flashToast(text),
      busy,
      canCloseTab,
      hasMessages,
      toggleSidebar: ops.toggleSidebar,
      toggleContextPanel: ops.toggleContextPanel,
      toggleJobs: ops.toggleJobs,
      openWorkspaceSwitcher: () => ops.openWorkspacePopover(),
      themeStyle: style,
      setThemeStyle,
      sessions,
      currentSession,
      loadSession: ops.loadSession,
    };
    return buildCommands(handlers);
    // `lang` changes every label.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [open, ops, busy, canCloseTab, hasMessages, style, sessions, currentSession, lang]);

  return {
    open,
    setOpen: (next) => (next ? ops.openPalette() : ops.closePalette()),
    commands,
  };
}
