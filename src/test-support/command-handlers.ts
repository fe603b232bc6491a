// Palette handlers for tests: every operation a spy, flags and lists as given.
import { vi } from "vitest";
import type { CommandHandlers } from "../ui/palette/commands";

export function fakeCommandHandlers(overrides: Partial<CommandHandlers> = {}): CommandHandlers {
  return {
    newChat: vi.fn(),
    clearChat: vi.fn(),
    focusComposer: vi.fn(),
    openFind: vi.fn(),
    openSettings: vi.fn(),
    about: vi.fn(),
    abort: vi.fn(),
    copyLastReply: vi.fn(),
    copyConversation: vi.fn(),
    exportMarkdown: vi.fn(),
    pickWorkspace: vi.fn(),
    newTab: vi.fn(),
    closeTab: vi.fn(),
    flashToast: vi.fn(),
    busy: false,
    canCloseTab: false,
    hasMessages: false,
    toggleSidebar: vi.fn(),
    toggleContextPanel: vi.fn(),
    toggleJobs: vi.fn(),
    openWorkspaceSwitcher: vi.fn(),
    themeStyle: "graphite",
    setThemeStyle: vi.fn(),
    sessions: [],
    currentSession: undefined,
    loadSession: vi.fn(),
    ...overrides,
  };
}
