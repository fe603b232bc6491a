import type { Action } from "../state/types";

/** The function that applies an action to one tab's state. */
export type ActionSink = (action: Action) => void;

/**
 * Tab id to that tab's action sink. Actions for a tab that has not registered
 * yet are held and handed over, in arrival order, the moment it registers.
 */
export class DispatchRegistry {
  private readonly sinks = new Map<string, ActionSink>();
  private readonly held = new Map<string, Action[]>();

  register(tabId: string, sink: ActionSink | null): void {
    if (sink === null) {
      this.sinks.delete(tabId);
      return;
    }
    this.sinks.set(tabId, sink);
    const held = this.held.get(tabId);
    if (held === undefined) return;
    this.held.delete(tabId);
    for (const action of held) sink(action);
  }

  deliver(tabId: string, action: Action): void {
    const sink = this.sinks.get(tabId);
    if (sink !== undefined) {
      sink(action);
      return;
    }
    const held = this.held.get(tabId);
    if (held === undefined) this.held.set(tabId, [action]);
    else held.push(action);
  }

  /** Drops the tab's sink and everything held for it. */
  forget(tabId: string): void {
    this.sinks.delete(tabId);
    this.held.delete(tabId);
  }

  hasSink(tabId: string): boolean {
    return this.sinks.has(tabId);
  }

  /** The tabs that have a sink, in registration order. */
  registeredTabs(): string[] {
    return [...this.sinks.keys()];
  }
}
