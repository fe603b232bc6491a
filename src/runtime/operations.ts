// Everything the views of a tab may ask of it. The object and each function in
// it stay the same for the life of the tab, so memoised views are not redrawn
// by unrelated updates.

import type {
  CheckpointVerdict,
  ChoiceVerdict,
  ConfirmationChoice,
  EditMode,
  ExternalSessionSource,
  PlanVerdict,
  ReasoningEffort,
  RevisionVerdict,
  SettingsPatch,
} from "../protocol";
import type { SlashSettingsCommand } from "../slash/settings";
import type { PopoverAnchor, SettingsPage } from "./ui-state";

export interface ComposerHandle {
  focus(): void;
}

export interface TabOperations {
  // --- composer ---------------------------------------------------------
  /** Replaces the draft; a function receives the current draft (for results that arrive late). */
  setDraft(next: string | ((current: string) => string)): void;
  /** Sends `text`, or the draft when no text is given (the draft changes only then). */
  send(text?: string): void;
  /** Queues a message typed while the tab is busy; the draft is cleared. */
  enqueueSend(text: string): void;
  dequeueSend(index: number): void;
  /** Stops the running turn, giving an untouched interrupted request back to the composer. */
  abort(): void;
  focusComposer(): void;
  /** The composer registers the element that takes the focus; null when it goes away. */
  registerComposer(handle: ComposerHandle | null): void;
  /** The edit action of a user item: its text becomes the draft. */
  editMessage(text: string): void;
  mentionQuery(query: string, nonce: number): void;
  mentionPreview(path: string, nonce: number): void;
  mentionPicked(path: string): void;

  // --- conversation -----------------------------------------------------
  newChat(): void;
  /** Clears the view only; the agent keeps its session and context. */
  clearConversation(): void;
  dismissError(id: string): void;
  dismissPlan(): void;
  compact(): void;
  retry(): void;
  copyConversation(): void;
  exportConversation(): Promise<void>;
  /** Copies the last assistant reply's text; true when there was text to copy. */
  copyLastReply(): boolean;
  /** Sends the request of an interrupted turn again (the notice's Retry). */
  retryInterrupted(id: string): void;
  /** Stops the agent if it still runs and starts a new one for every tab. */
  restartAgent(): void;

  // --- approvals --------------------------------------------------------
  answerConfirm(id: number, response: ConfirmationChoice): void;
  answerPathAccess(id: number, response: ConfirmationChoice): void;
  answerChoice(id: number, response: ChoiceVerdict): void;
  answerPlan(id: number, verdict: PlanVerdict): void;
  answerCheckpoint(id: number, verdict: CheckpointVerdict): void;
  answerRevision(id: number, verdict: RevisionVerdict): void;

  // --- settings ---------------------------------------------------------
  /** Sends a patch; the display follows the agent's `$settings`. */
  saveSettings(patch: SettingsPatch): void;
  setModel(model: string): void;
  setEffort(effort: ReasoningEffort): void;
  setEditMode(mode: EditMode): void;
  applySlashSettings(command: SlashSettingsCommand): void;
  saveApiKey(key: string): void;
  /** The system folder dialog; a chosen folder becomes the tab's workspace. */
  pickWorkspace(): Promise<void>;
  /** A workspace chosen from the recent list. */
  chooseWorkspace(path: string): void;

  // --- sessions, memory, MCP, jobs, QQ ----------------------------------
  loadSession(name: string): void;
  renameSession(name: string, title: string): void;
  deleteSession(name: string): void;
  scanImportSources(): void;
  importAll(sources: ExternalSessionSource[]): void;
  importSession(source: ExternalSessionSource, path: string, name?: string): void;
  /** The file dialog for a session file to import: the chosen path, or null when cancelled. */
  browseSessionFile(): Promise<string | null>;
  readMemory(path: string): void;
  addMcpSpec(spec: string): void;
  removeMcpSpec(spec: string): void;
  stopJob(jobId: number): void;
  stopAllJobs(): void;
  qqStatus(): void;
  qqConnect(): void;
  qqDisconnect(): void;
  qqSaveConfig(config: { appId?: string; appSecret?: string; sandbox: boolean }): void;
  /** Opens the QQ bot platform's application page in the browser. */
  openQQPlatform(): void;

  // --- dialogs, popovers, panels ---------------------------------------
  flashToast(text: string, yolo?: boolean, durationMs?: number): void;
  openWorkspacePopover(anchor?: PopoverAnchor): void;
  closeWorkspacePopover(): void;
  toggleWorkspacePopover(): void;
  openSettings(page?: SettingsPage): void;
  closeSettings(): void;
  /** Closes the settings dialog when open, else opens it at its general page. */
  toggleSettings(): void;
  openJobs(): void;
  closeJobs(): void;
  toggleJobs(): void;
  openAbout(): void;
  closeAbout(): void;
  openPalette(): void;
  closePalette(): void;
  togglePalette(): void;
  /** Opens the find bar over the thread, or gives its field the focus again. */
  openFind(): void;
  closeFind(): void;
  toggleSidebar(): void;
  toggleContextPanel(): void;

  // --- tabs -------------------------------------------------------------
  newTab(): void;
  /** Closes this tab; ignored while it is the only one. */
  closeThisTab(): void;
  /** Closes a tab from the tab bar. */
  closeTab(tabId: string): void;
  focusTab(tabId: string): void;
}
