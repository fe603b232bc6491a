import type { Action } from "../state/types";

/** The function that applies an action to one tab's state. */
export type ActionSink = (action: Action) => void;

/**
 * What may wait for one tab that has no sink yet. A tab normally registers a
 * frame after it opens; one that never does (an id the agent never announces,
 * a flood) must not keep the page's memory.
 */
export interface HeldLimits {
  actions: number;
  /** Characters of the held actions as JSON. */
  chars: number;
}

export interface HeldLimitsByTab {
  /** A tab the agent has not announced (no `$tab_opened`): few events are on their way to it. */
  unknown: HeldLimits;
  /** An announced tab whose runtime is starting: its restored session may be large. */
  announced: HeldLimits;
}

export const HELD_LIMITS: HeldLimitsByTab = {
  unknown: { actions: 2_000, chars: 2_000_000 },
  announced: { actions: 50_000, chars: 64_000_000 },
};

interface Held {
  actions: Action[];
  chars: number;
}

/**
 * Tab id to that tab's action sink. Actions for a tab that has not registered
 * yet are held and handed over, in arrival order, the moment it registers;
 * past the limits, what is held for it is dropped, and the console says so
 * once per tab. After that, a tab the agent never announced gets nothing held
 * until it is announced or opens.
 */
export class DispatchRegistry {
  private readonly sinks = new Map<string, ActionSink>();
  private readonly held = new Map<string, Held>();
  /** Tabs the agent has announced and that have not closed since. */
  private readonly announced = new Set<string>();
  /** Tabs whose held actions were dropped, with how many so far. */
  private readonly dropped = new Map<string, number>();

  constructor(
    private readonly limits: HeldLimitsByTab = HELD_LIMITS,
    private readonly warn: (text: string) => void = (text) => console.warn(text),
  ) {}

  /** The agent has announced the tab: it will register soon, and may hold more until then. */
  announce(tabId: string): void {
    this.announced.add(tabId);
  }

  register(tabId: string, sink: ActionSink | null): void {
    if (sink === null) {
      this.sinks.delete(tabId);
      return;
    }
    this.sinks.set(tabId, sink);
    this.dropped.delete(tabId);
    const held = this.held.get(tabId);
    if (held === undefined) return;
    this.held.delete(tabId);
    for (const action of held.actions) sink(action);
  }

  deliver(tabId: string, action: Action): void {
    const sink = this.sinks.get(tabId);
    if (sink !== undefined) {
      sink(action);
      return;
    }
    const droppedSoFar = this.dropped.get(tabId);
    if (droppedSoFar !== undefined && !this.announced.has(tabId)) {
      // A tab that overflowed without ever being announced is being flooded:
      // holding (and measuring) each event again would only churn the heap.
      this.dropped.set(tabId, droppedSoFar + 1);
      return;
    }
    let held = this.held.get(tabId);
    if (held === undefined) this.held.set(tabId, (held = { actions: [], chars: 0 }));
    held.actions.push(action);
    held.chars += JSON.stringify(action).length;
    const limits = this.announced.has(tabId) ? this.limits.announced : this.limits.unknown;
    if (held.actions.length > limits.actions || held.chars > limits.chars) this.drop(tabId, held);
  }

  /** Drops the tab's sink and everything held for it. */
  forget(tabId: string): void {
    this.sinks.delete(tabId);
    this.held.delete(tabId);
    this.dropped.delete(tabId);
    this.announced.delete(tabId);
  }

  hasSink(tabId: string): boolean {
    return this.sinks.has(tabId);
  }

  /** The tabs that have a sink, in registration order. */
  registeredTabs(): string[] {
    return [...this.sinks.keys()];
  }

  private drop(tabId: string, held: Held): void {
    this.held.delete(tabId);
    const before = this.dropped.get(tabId);
    this.dropped.set(tabId, (before ?? 0) + held.actions.length);
    if (before === undefined) {
      this.warn(
        `[veldrane] dropped ${held.actions.length} events held for tab ${JSON.stringify(tabId)}, which has not opened; ` +
          "later ones are dropped the same way until it opens",
      );
    }
  }
}
