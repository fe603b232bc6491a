// The controller of one tab: it turns the user's intentions into agent
// commands and state actions, and reacts to its own state after each change
// (queue draining, the aborted draft, retries, jobs, notifications). It lives
// outside React so its operations keep one identity for the life of the tab.

import { nextAbortDraftCandidate, restoreAbortedDraft, type AbortDraftSource } from "./abort-draft";
import { defaultExportFilename, formatConversationMarkdown } from "./export-markdown";
import { t } from "../i18n";
import type { PermissionRequestMark } from "./notifications";
import type { EditMode, ReasoningEffort, SettingsPatch, TabCommand } from "../protocol";
import { sendTabCommand } from "../root/send-command";
import type { TabStore } from "../root/tab-store";
import { sessionTitle } from "./session-title";
import type { SlashSettingsCommand } from "../slash/settings";
import type { Action, State } from "../state";
import { createToastStore, type ToastStore } from "../ui/common/toast-store";
import { windowSurfaces, type SurfaceStack } from "../ui/common/surface-stack";
import { JobsPoller } from "./jobs-poller";
import { interpretSend } from "./send-intent";
import { readStallSeconds } from "./stall-limit";
import { StallWatch } from "./stall-watch";
import { totalPending, approvalSnapshotOf } from "./notifications";
import { tabKeyCommand } from "./keys";
import type { TabLayout } from "./layout";
import { TabNotifier } from "./notifier";
import { pageMemoryRelease, releaseDue, type MemoryRelease } from "./memory-release";
import type { ComposerHandle, TabOperations } from "./operations";
import { hostPlatform, type TabPlatform } from "./platform";
import { createTabUiStore, type TabUiAction, type TabUiStore } from "./ui-state";
import { errorText } from "../host/error-text";

/** The QQ bot platform's application page, opened from the settings dialog. */
export const QQ_BOT_PLATFORM_URL = "https://q.qq.com/qqbot/";
export const YOLO_TOAST_MS = 3000;

/** What the root hands the tab, as it is at the latest render. */
export interface TabControllerInputs {
  tabId: string;
  focused: boolean;
  /** The tab's workspace as the tab list knows it, until the settings say otherwise. */
  workspaceDir?: string;
  onNewTab: () => void;
  onCloseTab: () => void;
  closeTab: (tabId: string) => void;
  setFocusedTabId: (tabId: string) => void;
  layout?: TabLayout;
  /** The root's restart of the agent; absent where no root can restart one. */
  restartAgent?: () => void;
}

export interface TabControllerDeps {
  platform?: TabPlatform;
  now?: () => number;
  random?: () => number;
  permissionMark?: PermissionRequestMark;
  /** The surfaces whose Escape comes before the tab's. */
  surfaces?: SurfaceStack;
  /** The stall limit in milliseconds; the stored setting by default. */
  stallLimitMs?: () => number;
  /** Where the tab asks for the engine's garbage to be collected; the page's own by default. */
  memory?: Pick<MemoryRelease, "request">;
}

/** The text segments of the last assistant item, joined by a blank line. */
function lastReplyText(state: State): string {
  for (let i = state.messages.length - 1; i >= 0; i--) {
    const m = state.messages[i];
    if (m.kind !== "assistant") continue;
    return m.segments
      .flatMap((s) => (s.kind === "text" ? [s.text] : []))
      .join("\n\n")
      .trim();
  }
  return "";
}

export class TabController {
  readonly ui: TabUiStore = createTabUiStore();
  readonly toast: ToastStore = createToastStore();
  readonly ops: TabOperations;

  private inputs: TabControllerInputs;
  private focused = false;
  private attached = false;
  private seen: State;
  private reacting = false;
  private changedWhileReacting = false;
  private composer: ComposerHandle | null = null;
  private rootElement: HTMLElement | null = null;
  private readonly platform: TabPlatform;
  private readonly now: () => number;
  private readonly random: () => number;
  private readonly surfaces: SurfaceStack;
  private readonly jobs: JobsPoller;
  private readonly notifier: TabNotifier;
  private readonly stall: StallWatch;
  private readonly memory: Pick<MemoryRelease, "request">;

  constructor(
    private readonly store: TabStore,
    inputs: TabControllerInputs,
    deps: TabControllerDeps = {},
  ) {
    this.inputs = inputs;
    this.seen = store.getState();
    this.platform = deps.platform ?? hostPlatform;
    this.now = deps.now ?? Date.now;
    this.random = deps.random ?? Math.random;
    this.surfaces = deps.surfaces ?? windowSurfaces;
    this.memory = deps.memory ?? pageMemoryRelease;
    this.jobs = new JobsPoller(() => this.command({ cmd: "jobs_list" }));
    this.notifier = new TabNotifier({
      platform: this.platform,
      flashToast: (text, yolo, ms) => this.toast.show(text, yolo, ms),
      now: this.now,
      permissionMark: deps.permissionMark,
    });
    this.stall = new StallWatch((since) => this.uiDispatch({ t: "stalled", since }), {
      now: this.now,
      limitMs: deps.stallLimitMs ?? (() => readStallSeconds() * 1000),
    });
    this.ops = this.createOperations();
  }

  // --- lifecycle --------------------------------------------------------

  /** Starts reacting to the tab's state; returns the function that stops it. */
  attach(): () => void {
    this.attached = true;
    const offState = this.store.subscribe(this.onStateChange);
    const offUi = this.ui.subscribe(this.syncJobs);
    const offDelivery = this.store.subscribeDelivery(() => this.stall.activity());
    // Whatever arrived before (held events replayed at registration) is reacted to now.
    this.onStateChange();
    this.notifier.evaluate(this.store.getState());
    this.syncJobs();
    this.syncStall(this.store.getState());
    return () => {
      this.attached = false;
      offState();
      offUi();
      offDelivery();
      this.jobs.stop();
      this.stall.dispose();
      // A closed tab's thread is all garbage now.
      this.memory.request();
    };
  }

  /** Takes the root's latest inputs; the tab becoming focused asks for its QQ and jobs status. */
  setInputs(inputs: TabControllerInputs): void {
    this.inputs = inputs;
    if (inputs.focused === this.focused) return;
    this.focused = inputs.focused;
    if (this.focused) {
      this.command({ cmd: "qq_status_get" });
      if (!this.store.getState().busy) this.command({ cmd: "jobs_list" });
    }
    this.syncJobs();
  }

  setRootElement = (element: HTMLElement | null): void => {
    this.rootElement = element;
  };

  /** The window-wide keys; the view listens only while the tab is focused. */
  handleKey = (e: KeyboardEvent): void => {
    if (e.defaultPrevented) return;
    const command = tabKeyCommand(e, {
      busy: this.store.getState().busy,
      surfaceOpen: this.surfaces.top() !== null,
    });
    if (command === null) return;
    e.preventDefault();
    const ops = this.ops;
    switch (command) {
      case "toggle_palette":
        return ops.togglePalette();
      case "suppress_select_all":
        return;
      case "focus_composer":
        return ops.focusComposer();
      case "new_chat":
        return ops.newChat();
      case "open_find":
        return ops.openFind();
      case "toggle_workspace_popover":
        return ops.toggleWorkspacePopover();
      case "toggle_settings":
        return ops.toggleSettings();
      case "toggle_jobs":
        return ops.toggleJobs();
      case "toggle_sidebar":
        return ops.toggleSidebar();
      case "toggle_context_panel":
        return ops.toggleContextPanel();
      case "abort":
        return ops.abort();
    }
  };

  // --- reactions to the tab's own state ----------------------------------

  private readonly onStateChange = (): void => {
    // Reactions dispatch too; they run one after another, never nested.
    if (this.reacting) {
      this.changedWhileReacting = true;
      return;
    }
    this.reacting = true;
    try {
      do {
        this.changedWhileReacting = false;
        const previous = this.seen;
        const next = this.store.getState();
        this.seen = next;
        if (previous !== next) this.react(previous, next);
      } while (this.changedWhileReacting);
    } finally {
      this.reacting = false;
    }
  };

  private react(previous: State, next: State): void {
    if (!previous.busy && next.busy) this.uiDispatch({ t: "busy_since", at: this.now() });
    if (previous.busy && !next.busy) {
      this.uiDispatch({ t: "busy_since", at: null });
      // The request has ended: an abort can no longer give it back.
      this.setAbortCandidate(null);
      // No agent to ask while the tab is offline; a new one pushes its jobs itself.
      if (this.focused && !next.offline) this.command({ cmd: "jobs_list" });
    }
    if (next.retryNonce !== previous.retryNonce && next.retryNonce > 0 && next.retryText) {
      this.ops.setDraft(next.retryText);
      this.ops.focusComposer();
    }
    this.notifier.evaluate(next);
    this.syncStall(next);
    if (releaseDue(previous, next)) this.memory.request();
    // A new agent is ready for a tab whose agent ended: it is asked to continue
    // the tab's session before anything queued goes out.
    if (previous.offline && !next.offline && next.ready && next.currentSession !== undefined) {
      const name = next.currentSession;
      this.dispatch({ t: "restore_session", name });
      this.command({ cmd: "session_load", name });
    }
    // Last, so a queued send records its own candidate after the old one is gone.
    if (next.ready && !next.busy && next.queuedSends.length > 0) {
      const text = next.queuedSends[0];
      this.dispatch({ t: "shift_queued_send" });
      this.send(text);
    }
  }

  /** The turn waits on the agent: busy, and no approval waits on the user. */
  private syncStall(state: State): void {
    if (!this.attached) return;
    this.stall.setWatching(state.busy && state.ready && totalPending(approvalSnapshotOf(state)) === 0);
  }

  private readonly syncJobs = (): void => {
    this.jobs.setActive(this.attached && this.focused && this.ui.get().jobsOpen);
  };

  // --- helpers -------------------------------------------------------------

  private command(command: TabCommand): void {
    sendTabCommand(this.inputs.tabId, command);
  }

  private dispatch(action: Action): void {
    this.store.dispatch(action);
  }

  private uiDispatch(action: TabUiAction): void {
    this.ui.dispatch(action);
  }

  private setAbortCandidate(candidate: string | null): void {
    this.uiDispatch({ t: "set_abort_candidate", candidate });
  }

  private record(source: AbortDraftSource, text: string): void {
    this.setAbortCandidate(nextAbortDraftCandidate({ type: "record", source, text }));
  }

  private flash(text: string, yolo?: boolean, durationMs?: number): void {
    this.toast.show(text, yolo, durationMs);
  }

  private workspaceDir(): string | undefined {
    return this.store.getState().settings?.workspaceDir ?? this.inputs.workspaceDir;
  }

  /** Send, from the draft (`given` undefined), a queued entry or a suggestion. */
  private send(given: string | undefined): void {
    const fromDraft = given === undefined;
    const text = (given ?? this.ui.get().draft).trim();
    const state = this.store.getState();
    if (text === "" || !state.ready || state.busy) return;
    const intent = interpretSend(text, state.skills);
    const now = this.now();
    switch (intent.kind) {
      case "settings":
        this.applySettings(intent.command);
        break;
      case "btw_usage":
        this.dispatch({ t: "push_status", text: t("app.btwUsage") });
        if (fromDraft) this.ops.setDraft("/btw ");
        return;
      case "btw":
        this.record("btw", text);
        this.dispatch({ t: "send_user", text, clientId: `btw-${now}` });
        this.command({ cmd: "btw", text: intent.question });
        break;
      case "open_settings":
        this.ops.openSettings(intent.page);
        break;
      case "skill": {
        const { skill, args } = intent;
        const suffix = this.random().toString(36).slice(2, 8);
        this.record("skill_run", text);
        this.dispatch({
          t: "start_skill",
          skill: { name: skill.name, runAs: skill.runAs },
          ...(args ? { args } : {}),
          clientId: `skill-${now}-${suffix}`,
        });
        this.command(args ? { cmd: "skill_run", name: skill.name, args } : { cmd: "skill_run", name: skill.name });
        break;
      }
      case "message":
        this.record("user_input", text);
        this.dispatch({ t: "send_user", text, clientId: `c-${now}` });
        this.command({ cmd: "user_input", text });
        break;
    }
    if (fromDraft) this.ops.setDraft("");
  }

  /** A setting applied at once: shown locally first, then saved by the agent. */
  private applyPatch(patch: SettingsPatch): void {
    this.dispatch({ t: "settings_patch", patch });
    this.command({ cmd: "settings_save", ...patch });
  }

  private applyModel(model: string): void {
    this.applyPatch({ model });
    this.flash(t("app.toast.modelSwitched", { model }));
  }

  private applyEffort(effort: ReasoningEffort): void {
    this.applyPatch({ reasoningEffort: effort });
    this.flash(t("app.toast.effortSwitched", { effort }));
  }

  private applyEditMode(mode: EditMode): void {
    this.applyPatch({ editMode: mode });
    if (mode === "yolo") this.flash(t("app.yolo.toast"), true, YOLO_TOAST_MS);
    else this.flash(t("app.toast.modeSwitched", { mode: mode.toUpperCase() }));
  }

  private applySettings(command: SlashSettingsCommand): void {
    if (command.type === "editMode") this.applyEditMode(command.editMode);
    else this.applyEffort(command.reasoningEffort);
  }

  private writeClipboard(text: string): void {
    // Clipboard failures are not reported; the toast does not wait for them.
    try {
      this.platform.writeClipboard(text).catch(() => {});
    } catch {
      // No clipboard in this page at all.
    }
  }

  private conversationMarkdown(): string {
    return formatConversationMarkdown(this.store.getState().messages, t("app.exportUserLabel"));
  }

  private async exportConversation(): Promise<void> {
    const markdown = this.conversationMarkdown();
    if (markdown === "") {
      this.flash(t("app.toast.emptySession"));
      return;
    }
    try {
      const path = await this.platform.saveDialog({
        title: t("app.toast.exportDialogTitle"),
        defaultPath: defaultExportFilename(sessionTitle(this.store.getState(), this.workspaceDir())),
        filters: [{ name: "Markdown", extensions: ["md"] }],
      });
      if (path === null) return;
      await this.platform.writeTextFile(path, markdown);
      this.flash(t("app.toast.exportedMd"));
    } catch (error) {
      console.error("export failed", error);
      this.flash(t("app.toast.exportFailed", { error: errorText(error) }));
    }
  }

  private async pickWorkspace(): Promise<void> {
    try {
      const dir = await this.platform.pickFolder({ title: t("workdir.title"), defaultPath: this.workspaceDir() });
      if (dir) this.ops.chooseWorkspace(dir);
    } catch (error) {
      console.error("pickWorkspace failed", error);
    }
  }

  private focusComposer(): void {
    if (this.composer) {
      this.composer.focus();
      return;
    }
    // A composer that did not register is still found by its marker.
    const field = this.rootElement?.querySelector<HTMLElement>("[data-composer-input]");
    field?.focus();
  }

  private createOperations(): TabOperations {
    const ui = (action: TabUiAction) => this.uiDispatch(action);
    const cmd = (command: TabCommand) => this.command(command);
    const act = (action: Action) => this.dispatch(action);
    const toggle = (get: () => boolean, set: (open: boolean) => void) => () => set(!get());

    const ops: TabOperations = {
      setDraft: (next) => {
        const draft = typeof next === "function" ? next(this.ui.get().draft) : next;
        ui({ t: "set_draft", draft });
      },
      send: (text) => this.send(text),
      enqueueSend: (text) => {
        const trimmed = text.trim();
        if (trimmed === "") return;
        act({ t: "enqueue_send", text: trimmed });
        ui({ t: "set_draft", draft: "" });
      },
      dequeueSend: (index) => act({ t: "dequeue_send", index }),
      abort: () => {
        const { draft, abortCandidate } = this.ui.get();
        const restored = restoreAbortedDraft(draft, abortCandidate);
        this.setAbortCandidate(null);
        if (restored !== null) {
          ui({ t: "set_draft", draft: restored });
          this.focusComposer();
        }
        cmd({ cmd: "abort" });
      },
      focusComposer: () => this.focusComposer(),
      registerComposer: (handle) => {
        this.composer = handle;
      },
      editMessage: (text) => {
        ui({ t: "set_draft", draft: text });
        this.focusComposer();
      },
      mentionQuery: (query, nonce) => cmd({ cmd: "mention_query", query, nonce }),
      mentionPreview: (path, nonce) => cmd({ cmd: "mention_preview", path, nonce }),
      mentionPicked: (path) => cmd({ cmd: "mention_picked", path }),

      newChat: () => {
        cmd({ cmd: "new_chat" });
        act({ t: "clear" });
        this.setAbortCandidate(null);
      },
      clearConversation: () => {
        act({ t: "clear" });
        this.setAbortCandidate(null);
      },
      dismissError: (id) => act({ t: "dismiss_error", id }),
      dismissPlan: () => act({ t: "dismiss_plan" }),
      compact: () => cmd({ cmd: "compact_history" }),
      retry: () => cmd({ cmd: "retry" }),
      copyConversation: () => {
        const markdown = this.conversationMarkdown();
        if (markdown === "") {
          this.flash(t("app.toast.emptySession"));
          return;
        }
        this.writeClipboard(markdown);
        this.flash(t("app.toast.copiedMd"));
      },
      exportConversation: () => this.exportConversation(),
      retryInterrupted: (id) => {
        const state = this.store.getState();
        const mark = state.messages.find((m) => m.kind === "interrupted" && m.id === id);
        if (mark?.kind !== "interrupted" || mark.retried || mark.text === "" || !state.ready || state.busy) return;
        act({ t: "retry_interrupted", id });
        this.send(mark.text);
      },
      restartAgent: () => this.inputs.restartAgent?.(),
      copyLastReply: () => {
        const text = lastReplyText(this.store.getState());
        if (text === "") return false;
        this.writeClipboard(text);
        this.flash(t("app.toast.copied"));
        return true;
      },

      answerConfirm: (id, response) => {
        cmd({ cmd: "confirm_response", id, response });
        act({ t: "resolve_confirm", id });
      },
      answerPathAccess: (id, response) => {
        cmd({ cmd: "confirm_response", id, response });
        act({ t: "resolve_path_access", id });
      },
      answerChoice: (id, response) => {
        cmd({ cmd: "choice_response", id, response });
        act({ t: "resolve_choice", id });
      },
      answerPlan: (id, verdict) => {
        cmd({ cmd: "plan_response", id, response: verdict });
        act({ t: "resolve_plan", id, verdict });
      },
      answerCheckpoint: (id, verdict) => {
        cmd({ cmd: "checkpoint_response", id, response: verdict });
        act({ t: "resolve_checkpoint", id, verdict });
      },
      answerRevision: (id, verdict) => {
        cmd({ cmd: "revision_response", id, response: verdict });
        act({ t: "resolve_revision", id, verdict });
      },

      saveSettings: (patch) => cmd({ cmd: "settings_save", ...patch }),
      setModel: (model) => this.applyModel(model),
      setEffort: (effort) => this.applyEffort(effort),
      setEditMode: (mode) => this.applyEditMode(mode),
      applySlashSettings: (command) => this.applySettings(command),
      saveApiKey: (key) => cmd({ cmd: "setup_save_key", key }),
      pickWorkspace: () => this.pickWorkspace(),
      chooseWorkspace: (path) => {
        if (path === "") return;
        this.setAbortCandidate(null);
        cmd({ cmd: "settings_save", workspaceDir: path });
      },

      loadSession: (name) => {
        this.setAbortCandidate(null);
        cmd({ cmd: "session_load", name });
      },
      renameSession: (name, title) => cmd({ cmd: "session_rename", name, title }),
      deleteSession: (name) => {
        cmd({ cmd: "session_delete", name });
        // The agent starts afresh when the session a tab continues is deleted;
        // the view must not go on showing a conversation that no longer exists.
        if (this.store.getState().currentSession !== name) return;
        act({ t: "clear" });
        this.setAbortCandidate(null);
      },
      scanImportSources: () => cmd({ cmd: "session_import_scan" }),
      importAll: (sources) => cmd({ cmd: "session_import_bulk", sources }),
      importSession: (source, path, name) =>
        cmd(name ? { cmd: "session_import", source, path, name } : { cmd: "session_import", source, path }),
      browseSessionFile: () =>
        this.platform.pickFile({
          title: t("sidebarPanel.importSessions"),
          filters: [{ name: "JSONL", extensions: ["jsonl", "json"] }],
        }),
      readMemory: (path) => cmd({ cmd: "memory_read", path }),
      addMcpSpec: (spec) => cmd({ cmd: "mcp_specs_add", spec }),
      removeMcpSpec: (spec) => cmd({ cmd: "mcp_specs_remove", spec }),
      stopJob: (jobId) => cmd({ cmd: "jobs_stop", jobId }),
      stopAllJobs: () => cmd({ cmd: "jobs_stop_all" }),
      qqStatus: () => cmd({ cmd: "qq_status_get" }),
      qqConnect: () => cmd({ cmd: "qq_connect" }),
      qqDisconnect: () => cmd({ cmd: "qq_disconnect" }),
      qqSaveConfig: ({ appId, appSecret, sandbox }) => cmd({ cmd: "qq_config_save", appId, appSecret, sandbox }),
      openQQPlatform: () => {
        this.platform.openUrl(QQ_BOT_PLATFORM_URL).catch(() => {});
      },

      flashToast: (text, yolo, durationMs) => this.flash(text, yolo, durationMs),
      openWorkspacePopover: (anchor) => ui({ t: "workspace_popover", open: true, anchor: anchor ?? null }),
      closeWorkspacePopover: () => ui({ t: "workspace_popover", open: false }),
      toggleWorkspacePopover: () => ui({ t: "workspace_popover", open: !this.ui.get().workspacePopover.open }),
      openSettings: (page = "general") => ui({ t: "settings_dialog", open: true, page }),
      closeSettings: () => ui({ t: "settings_dialog", open: false }),
      toggleSettings: () =>
        this.ui.get().settingsDialog.open
          ? ui({ t: "settings_dialog", open: false })
          : ui({ t: "settings_dialog", open: true, page: "general" }),
      openJobs: () => ui({ t: "jobs", open: true }),
      closeJobs: () => ui({ t: "jobs", open: false }),
      toggleJobs: toggle(
        () => this.ui.get().jobsOpen,
        (open) => ui({ t: "jobs", open }),
      ),
      openAbout: () => ui({ t: "about", open: true }),
      closeAbout: () => ui({ t: "about", open: false }),
      openPalette: () => ui({ t: "palette", open: true }),
      closePalette: () => ui({ t: "palette", open: false }),
      togglePalette: toggle(
        () => this.ui.get().paletteOpen,
        (open) => ui({ t: "palette", open }),
      ),
      openFind: () => ui({ t: "find", open: true }),
      closeFind: () => {
        if (!this.ui.get().findOpen) return;
        ui({ t: "find", open: false });
        this.ops.focusComposer();
      },
      toggleSidebar: () => {
        const layout = this.inputs.layout;
        if (layout) layout.toggleSidebar();
        else ui({ t: "sidebar", collapsed: !this.ui.get().sidebarCollapsed });
      },
      toggleContextPanel: () => {
        const layout = this.inputs.layout;
        if (layout) layout.toggleContextPanel();
        else ui({ t: "context_panel", collapsed: !this.ui.get().contextPanelCollapsed });
      },

      newTab: () => this.inputs.onNewTab(),
      closeThisTab: () => this.inputs.onCloseTab(),
      closeTab: (tabId) => this.inputs.closeTab(tabId),
      focusTab: (tabId) => this.inputs.setFocusedTabId(tabId),
    };
    return Object.freeze(ops);
  }
}
