import type { Action, DeltaBatchItem } from "../state/types";
import type { FrameScheduler } from "./frame-scheduler";

/**
 * Collects streamed text per tab and hands each tab at most one `batch_delta`
 * per display frame, so a fast stream redraws a tab once a frame rather than
 * once a piece. A tab's pending text can also be flushed early, which the
 * root does before any other event of that tab to keep the agent's order.
 */
export class DeltaBatcher {
  private readonly pending = new Map<string, DeltaBatchItem[]>();
  private scheduled = false;

  constructor(
    private readonly frames: FrameScheduler,
    private readonly deliver: (tabId: string, action: Action) => void,
    /** False once the root's subscriptions are gone: then no new frame is asked for. */
    private readonly active: () => boolean,
  ) {}

  push(tabId: string, item: DeltaBatchItem): void {
    const list = this.pending.get(tabId);
    if (list === undefined) this.pending.set(tabId, [item]);
    else list.push(item);
    this.schedule();
  }

  flushTab(tabId: string): void {
    const items = this.pending.get(tabId);
    if (items === undefined) return;
    this.pending.delete(tabId);
    this.deliver(tabId, { t: "batch_delta", items });
  }

  /** Flushes every tab, or only those `include` accepts. */
  flushAll(include?: (tabId: string) => boolean): void {
    for (const tabId of [...this.pending.keys()]) {
      if (include === undefined || include(tabId)) this.flushTab(tabId);
    }
  }

  drop(tabId: string): void {
    this.pending.delete(tabId);
  }

  private schedule(): void {
    if (this.scheduled || !this.active()) return;
    this.scheduled = true;
    this.frames.request(() => {
      this.scheduled = false;
      this.flushAll();
    });
  }
}
