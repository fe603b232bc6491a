// The root of the interface outside React: starts the agent, routes every
// agent event to its tab, batches streamed text per frame, and keeps the tab
// list and focus. App renders what it publishes; tab runtimes register their
// action sinks with it. When the agent ends while tabs are open it is started
// again (by itself within the restart guard, else by the user) and the tabs
// it announces are matched to the open ones.

import { invoke, listen, type Unlisten } from "../host/bridge";
import { parseEventLine, type IncomingEvent } from "../protocol";
import { serializeRootCommand } from "../protocol-serialize";
import type { Action } from "../state/types";
import { coerceStartupFailure } from "../ui/frame/startup-failure";
import { DeltaBatcher } from "./delta-batcher";
import { DispatchRegistry, type ActionSink } from "./dispatch-registry";
import { animationFrames, type FrameScheduler } from "./frame-scheduler";
import { rootKeyCommand } from "./keys";
import { matchTabs, type TabAnnouncement } from "./match-tabs";
import { pushRecentLine } from "./recent-lines";
import { decideRestart, recentRestarts } from "./restart-policy";
import { cycleFocus, initialRootState, reduceRoot, type AgentLink, type RootAction, type RootState } from "./state";
import { sendLine, sendRootCommand } from "./send-command";

/** How long after a restarted agent's last announcement of a tab unknown to us the open tabs are matched. */
export const RESYNC_SETTLE_MS = 1000;

export type RegisterDispatch = (tabId: string, sink: ActionSink | null) => void;

/** One start-up attempt; a newer attempt or the root's end cancels it. */
interface StartupRun {
  cancelled: boolean;
  unlisten: Unlisten[];
}

/**
 * The announcements of a restarted agent until every open tab is accounted
 * for: tabs announced under ids we do not know wait here, since an id of ours
 * announced later wins over a match by workspace.
 */
interface Resync {
  /** Open tabs not announced yet. */
  waiting: Set<string>;
  parked: TabAnnouncement[];
  timer: ReturnType<typeof setTimeout> | undefined;
}

export class RootController {
  private state: RootState = initialRootState;
  private readonly listeners = new Set<() => void>();
  private readonly registry = new DispatchRegistry();
  private readonly batcher: DeltaBatcher;
  /** Closed tabs, so their late events are dropped instead of held forever. */
  private readonly closedTabs = new Set<string>();
  private stderr: string[] = [];
  /** What the failure screen leads with; its detail lines are rebuilt from it as error output arrives. */
  private failureHead: unknown = null;
  private run: StartupRun | null = null;

  // The agent's life. `agentGone`: none runs (it ended, or we stopped it) and
  // no new one is started yet, so lines that still arrive are the old one's.
  private agentGone = false;
  private startedAt = Date.now();
  /** The running agent has announced a tab: it got through its own start. */
  private cameUp = false;
  private autoRestarts: number[] = [];
  private restartTimer: ReturnType<typeof setTimeout> | undefined;
  /** Counts restarts, so a superseded one gives up. */
  private restartSeq = 0;
  /** A restart is stopping or starting the agent right now. */
  private restarting = false;
  /** Since the first restart a re-announced tab no longer takes the focus: the user's focus stands. */
  private restarted = false;
  private resync: Resync | null = null;
  /** Settles once the latest start-up has sent the agent its first command, failed or been cancelled. */
  startupSent: Promise<void> = Promise.resolve();

  constructor(frames: FrameScheduler = animationFrames) {
    this.batcher = new DeltaBatcher(
      frames,
      (tabId, action) => this.registry.deliver(tabId, action),
      () => this.run !== null,
    );
  }

  // --- store interface for React (stable functions) ------------------------

  getSnapshot = (): RootState => this.state;

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  // --- lifecycle ------------------------------------------------------------

  /** Runs the start-up; an attempt still under way is cancelled first. */
  start = (): void => {
    this.cancelRun();
    const run: StartupRun = { cancelled: false, unlisten: [] };
    this.run = run;
    this.newAgent();
    this.autoRestarts = [];
    this.restarted = false;
    this.update({ t: "failure", failure: null });
    this.setAgent({ status: "starting" });
    this.startupSent = this.startup(run);
  };

  /** Runs the start-up unless one is already under way (the page may start it before its first view). */
  ensureStarted = (): void => {
    if (this.run === null) this.start();
  };

  /** Ends the current start-up and removes its subscriptions. */
  stop = (): void => {
    this.cancelRun();
  };

  /** The failure screen's retry: a fresh start-up, including a new spawn. */
  retry = (): void => {
    this.start();
  };

  private cancelRun(): void {
    clearTimeout(this.restartTimer);
    this.endResync();
    this.restarting = false;
    this.restartSeq++;
    const run = this.run;
    if (run === null) return;
    run.cancelled = true;
    for (const unlisten of run.unlisten.splice(0)) unlisten();
    this.run = null;
  }

  private async startup(run: StartupRun): Promise<void> {
    // All three subscriptions stand before the agent starts, so no line is lost.
    const subscriptions = await Promise.allSettled([
      listen("rpc:event", (payload) => {
        if (this.run === run) this.onEventPayload(payload);
      }),
      listen("rpc:stderr", (payload) => {
        if (this.run === run) this.onStderr(payload);
      }),
      listen("rpc:exit", (payload) => {
        if (this.run === run) this.onExit(payload);
      }),
    ]);
    for (const s of subscriptions) if (s.status === "fulfilled") run.unlisten.push(s.value);
    if (run.cancelled) {
      for (const unlisten of run.unlisten.splice(0)) unlisten();
      return;
    }
    try {
      const refused = subscriptions.find((s) => s.status === "rejected");
      if (refused) throw refused.reason;
      await invoke("rpc_spawn");
      if (run.cancelled) return;
      // After a reload the agent may have lived on; only a resync makes it
      // announce its tabs, settings and readiness again.
      await sendLine(serializeRootCommand({ cmd: "desktop_resync" }));
    } catch (error) {
      if (run.cancelled) return;
      console.error("rpc_spawn failed", error);
      this.showFailure(error);
    }
  }

  private showFailure(head: unknown): void {
    this.failureHead = head;
    this.update({ t: "failure", failure: coerceStartupFailure(head, this.stderr) });
  }

  // --- host events ----------------------------------------------------------

  private onEventPayload(payload: unknown): void {
    // The last lines of an agent that is gone: its tabs already count it as ended.
    if (this.agentGone) return;
    const data = (payload as { data?: unknown } | null)?.data;
    const event = typeof data === "string" ? parseEventLine(data) : undefined;
    if (event === undefined) {
      console.error("bad rpc:event line", data);
      return;
    }
    this.route(event);
  }

  /** Hands one agent event to its tab, keeping the agent's order within each tab. */
  route(event: IncomingEvent): void {
    const tabId = typeof event.tabId === "string" && event.tabId !== "" ? event.tabId : undefined;
    switch (event.type) {
      case "$tab_opened":
        if (tabId === undefined) return;
        this.onTabOpened(tabId, event.workspaceDir, event.active);
        return;
      case "$tab_closed":
        if (tabId === undefined) return;
        this.closedTabs.add(tabId);
        this.registry.forget(tabId);
        this.batcher.drop(tabId);
        this.update({ t: "tab_closed", id: tabId });
        return;
      case "$jobs":
        // Jobs belong to the whole agent, so every live tab shows them; a tab
        // that registers later gets the next push instead.
        for (const id of this.registry.registeredTabs()) {
          this.batcher.flushTab(id);
          this.registry.deliver(id, { t: "incoming", event });
        }
        return;
      case "model.delta":
        if (tabId !== undefined && (event.channel === "content" || event.channel === "reasoning")) {
          if (this.closedTabs.has(tabId)) return;
          this.batcher.push(tabId, { turn: event.turn, channel: event.channel, text: event.text });
          return;
        }
        break;
      case "$settings":
        if (tabId !== undefined) this.update({ t: "tab_workspace", id: tabId, workspaceDir: event.workspaceDir });
        break;
    }
    if (tabId === undefined || this.closedTabs.has(tabId)) return;
    // Text streamed before this event must land before it.
    this.batcher.flushTab(tabId);
    this.registry.deliver(tabId, toAction(event));
  }

  private onTabOpened(tabId: string, workspaceDir: string | undefined, active: boolean | undefined): void {
    this.closedTabs.delete(tabId);
    this.registry.announce(tabId);
    if (!this.cameUp) {
      this.cameUp = true;
      this.setAgent({ status: "online" });
    }
    const known = this.state.tabs.some((tab) => tab.id === tabId);
    const resync = this.resync;
    if (resync !== null && !known && resync.waiting.size > 0) {
      if (!resync.parked.some((tab) => tab.id === tabId)) resync.parked.push({ id: tabId, workspaceDir });
      this.settleLater(resync);
      return;
    }
    // After a restart the agent's idea of the focused tab may be older than the user's.
    const keepFocus = this.restarted && (known || resync !== null);
    this.update({ t: "tab_opened", id: tabId, workspaceDir, active: keepFocus ? undefined : active });
    if (resync === null) return;
    resync.waiting.delete(tabId);
    if (resync.waiting.size === 0) this.finishResync();
    else this.settleLater(resync);
  }

  /** The agent announces its tabs in one burst: a pause in it means it is done. */
  private settleLater(resync: Resync): void {
    clearTimeout(resync.timer);
    resync.timer = setTimeout(() => this.finishResync(), RESYNC_SETTLE_MS);
  }

  /** Every open tab is announced, or the agent said all it will: match what is left. */
  private finishResync(): void {
    const resync = this.resync;
    if (resync === null) return;
    this.endResync();
    const open = this.state.tabs
      .filter((tab) => resync.waiting.has(tab.id))
      .map((tab): TabAnnouncement => ({ id: tab.id, workspaceDir: tab.workspaceDir }));
    const match = matchTabs(open, resync.parked);
    // The runtime re-registers under its new id and receives what was held for it.
    for (const { openId, agentId } of match.pairs) this.update({ t: "tab_rekey", from: openId, to: agentId });
    for (const tab of match.added) this.update({ t: "tab_opened", id: tab.id, workspaceDir: tab.workspaceDir });
    for (const id of match.lost) this.update({ t: "tab_lost", id });
    const focused = this.state.tabs.find((tab) => tab.id === this.state.focusedTabId);
    // The new agent remembers the focused tab for its next start.
    if (focused !== undefined && !focused.lost) sendRootCommand({ cmd: "tab_activate", tabId: focused.id });
  }

  private endResync(): void {
    if (this.resync === null) return;
    clearTimeout(this.resync.timer);
    this.resync = null;
  }

  private onStderr(payload: unknown): void {
    const data = (payload as { data?: unknown } | null)?.data;
    const line = typeof data === "string" ? data : String(data ?? "");
    this.stderr = pushRecentLine(this.stderr, line);
    if (this.state.failure !== null) {
      this.update({ t: "failure", failure: coerceStartupFailure(this.failureHead, this.stderr) });
    }
    const agent = this.state.agent;
    if (agent.status === "stopped") this.setAgent({ ...agent, details: this.details(this.failureHead) });
    console.warn("[veldrane stderr]", line);
  }

  private onExit(payload: unknown): void {
    // An agent we stopped ourselves, or already counted as ended.
    if (this.agentGone) return;
    this.agentGone = true;
    this.endResync();
    const raw = (payload as { code?: unknown } | null)?.code;
    const code = typeof raw === "number" ? raw : null;
    const exitText = `veldrane exited (code ${code ?? "?"})`;
    this.batcher.flushAll((id) => this.registry.hasSink(id));
    const tabs = this.state.tabs.map((tab) => tab.id);
    if (tabs.length === 0) {
      this.showFailure(exitText);
      return;
    }
    // A tab whose runtime has not registered yet hears of it when it does.
    for (const id of tabs) this.registry.deliver(id, { t: "rpc_exit", code });

    const now = Date.now();
    const decision = decideRestart({ now, startedAt: this.startedAt, cameUp: this.cameUp, autoRestarts: this.autoRestarts });
    this.autoRestarts = recentRestarts(this.autoRestarts, now);
    this.failureHead = exitText;
    if (decision.kind === "manual") {
      this.setAgent({ status: "stopped", reason: decision.reason, details: this.details(exitText) });
      return;
    }
    this.autoRestarts.push(now);
    this.setAgent({ status: "restarting", attempt: decision.attempt });
    this.restartTimer = setTimeout(() => void this.spawnAgain(), decision.delayMs);
  }

  /** What a stopped agent's notice shows: its end, then its last error output. */
  private details(head: unknown): string[] {
    return coerceStartupFailure(head, this.stderr).details;
  }

  private setAgent(agent: AgentLink): void {
    this.update({ t: "agent", agent });
  }

  /** From here on lines and an end belong to an agent about to start; its error output starts empty. */
  private newAgent(): void {
    this.stderr = [];
    this.failureHead = null;
    this.agentGone = false;
    this.startedAt = Date.now();
    this.cameUp = false;
  }

  /** Starts a new agent for the open tabs and asks it to announce them. */
  private async spawnAgain(): Promise<void> {
    const run = this.run;
    if (run === null) return;
    clearTimeout(this.restartTimer);
    const seq = ++this.restartSeq;
    const stale = () => this.run !== run || seq !== this.restartSeq;
    this.restarting = true;
    this.restarted = true;
    this.newAgent();
    this.endResync();
    this.resync = { waiting: new Set(this.state.tabs.map((tab) => tab.id)), parked: [], timer: undefined };
    if (this.state.agent.status !== "restarting") this.setAgent({ status: "restarting", attempt: 0 });
    try {
      await invoke("rpc_spawn");
      if (stale()) return;
      await sendLine(serializeRootCommand({ cmd: "desktop_resync" }));
    } catch (error) {
      if (stale()) return;
      console.error("rpc_spawn failed", error);
      this.agentGone = true;
      this.endResync();
      this.failureHead = error;
      this.setAgent({ status: "stopped", reason: "spawn_failed", details: this.details(error) });
    } finally {
      if (!stale()) this.restarting = false;
    }
  }

  private async restartByUser(): Promise<void> {
    if (this.run === null || this.restarting) return;
    // The user has taken over: the guard starts afresh.
    this.autoRestarts = [];
    clearTimeout(this.restartTimer);
    if (!this.agentGone) {
      // A running agent (one that stalls): stopped the host's way first. The
      // host announces no end for an agent it stops, so the tabs hear it here.
      this.agentGone = true;
      this.restarting = true;
      this.endResync();
      this.batcher.flushAll((id) => this.registry.hasSink(id));
      for (const tab of this.state.tabs) this.registry.deliver(tab.id, { t: "agent_stopped" });
      this.setAgent({ status: "restarting", attempt: 0 });
      const seq = ++this.restartSeq;
      await invoke("rpc_kill").catch((error: unknown) => console.error("rpc_kill failed", error));
      if (seq !== this.restartSeq) return;
    }
    this.setAgent({ status: "restarting", attempt: 0 });
    await this.spawnAgain();
  }

  // --- operations for views (stable functions) ------------------------------

  /** A tab runtime registers its sink when it starts and `null` when it ends. */
  registerDispatch: RegisterDispatch = (tabId, sink) => {
    this.registry.register(tabId, sink);
  };

  openTab = (): void => {
    sendRootCommand({ cmd: "tab_open" });
  };

  /**
   * Asks the agent to close a tab; the last tab is never closed. It leaves the
   * list on `$tab_closed`, except a lost tab, which no agent knows.
   */
  closeTab = (tabId: string): void => {
    const tab = this.state.tabs.find((t) => t.id === tabId);
    if (this.state.tabs.length <= 1 || tab === undefined) return;
    if (tab.lost) {
      this.closedTabs.add(tabId);
      this.registry.forget(tabId);
      this.batcher.drop(tabId);
      this.update({ t: "tab_closed", id: tabId });
      return;
    }
    sendRootCommand({ cmd: "tab_close", tabId });
  };

  /** "Restart agent": a new agent now, whether the old one ended or hangs. */
  restartAgent = (): void => {
    void this.restartByUser();
  };

  closeFocusedTab = (): void => {
    if (this.state.focusedTabId !== "") this.closeTab(this.state.focusedTabId);
  };

  focusTab = (tabId: string): void => {
    this.update({ t: "focus", id: tabId });
  };

  focusNextTab = (): void => {
    const id = cycleFocus(this.state, 1);
    if (id !== "") this.focusTab(id);
  };

  focusPreviousTab = (): void => {
    const id = cycleFocus(this.state, -1);
    if (id !== "") this.focusTab(id);
  };

  /** The tab-list keys, wherever the focus is; the page's default for them never runs. */
  handleKey = (e: KeyboardEvent): void => {
    if (e.defaultPrevented) return;
    const command = rootKeyCommand(e);
    if (command === null) return;
    e.preventDefault();
    switch (command) {
      case "new_tab":
        return this.openTab();
      case "close_tab":
        return this.closeFocusedTab();
      case "next_tab":
        return this.focusNextTab();
      case "previous_tab":
        return this.focusPreviousTab();
    }
  };

  private update(action: RootAction): void {
    const prev = this.state;
    const next = reduceRoot(prev, action);
    if (next === prev) return;
    this.state = next;
    if (next.focusedTabId !== prev.focusedTabId && next.focusedTabId !== "") {
      sendRootCommand({ cmd: "tab_activate", tabId: next.focusedTabId });
    }
    for (const listener of this.listeners) listener();
  }
}

function toAction(event: IncomingEvent): Action {
  if (event.type === "$mention_results") {
    return { t: "mention_results", results: { nonce: event.nonce, query: event.query, results: event.results } };
  }
  if (event.type === "$mention_preview") {
    return {
      t: "mention_preview",
      preview: { nonce: event.nonce, path: event.path, head: event.head, totalLines: event.totalLines },
    };
  }
  return { t: "incoming", event };
}
