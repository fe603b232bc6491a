// The root of the interface outside React: starts the agent, routes every
// agent event to its tab, batches streamed text per frame, and keeps the tab
// list and focus. App renders what it publishes; tab runtimes register their
// action sinks with it.

import { invoke, listen, type Unlisten } from "../host/bridge";
import { parseEventLine, type IncomingEvent } from "../protocol";
import { serializeRootCommand } from "../protocol-serialize";
import type { Action } from "../state/types";
import { coerceStartupFailure } from "../ui/frame/startup-failure";
import { DeltaBatcher } from "./delta-batcher";
import { DispatchRegistry, type ActionSink } from "./dispatch-registry";
import { animationFrames, type FrameScheduler } from "./frame-scheduler";
import { rootKeyCommand } from "./keys";
import { pushRecentLine } from "./recent-lines";
import { cycleFocus, initialRootState, reduceRoot, type RootAction, type RootState } from "./state";
import { sendLine, sendRootCommand } from "./send-command";

export type RegisterDispatch = (tabId: string, sink: ActionSink | null) => void;

/** One start-up attempt; a newer attempt or the root's end cancels it. */
interface StartupRun {
  cancelled: boolean;
  unlisten: Unlisten[];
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
    this.stderr = [];
    this.failureHead = null;
    this.update({ t: "failure", failure: null });
    void this.startup(run);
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
        this.closedTabs.delete(tabId);
        this.registry.announce(tabId);
        this.update({ t: "tab_opened", id: tabId, workspaceDir: event.workspaceDir, active: event.active });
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

  private onStderr(payload: unknown): void {
    const data = (payload as { data?: unknown } | null)?.data;
    const line = typeof data === "string" ? data : String(data ?? "");
    this.stderr = pushRecentLine(this.stderr, line);
    if (this.state.failure !== null) {
      this.update({ t: "failure", failure: coerceStartupFailure(this.failureHead, this.stderr) });
    }
    console.warn("[veldrane stderr]", line);
  }

  private onExit(payload: unknown): void {
    const raw = (payload as { code?: unknown } | null)?.code;
    const code = typeof raw === "number" ? raw : null;
    this.batcher.flushAll((id) => this.registry.hasSink(id));
    const live = this.registry.registeredTabs();
    if (live.length === 0) this.showFailure(`veldrane exited (code ${code ?? "?"})`);
    for (const id of live) this.registry.deliver(id, { t: "rpc_exit", code });
  }

  // --- operations for views (stable functions) ------------------------------

  /** A tab runtime registers its sink when it starts and `null` when it ends. */
  registerDispatch: RegisterDispatch = (tabId, sink) => {
    this.registry.register(tabId, sink);
  };

  openTab = (): void => {
    sendRootCommand({ cmd: "tab_open" });
  };

  /** Asks the agent to close a tab; the last tab is never closed. It leaves the list on `$tab_closed`. */
  closeTab = (tabId: string): void => {
    if (this.state.tabs.length <= 1 || !this.state.tabs.some((tab) => tab.id === tabId)) return;
    sendRootCommand({ cmd: "tab_close", tabId });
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
