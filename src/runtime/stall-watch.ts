// Notices a busy turn that hears nothing from its agent for the stall limit.
// Only silence while the tab waits on the agent counts: an open approval
// waits on the user.

export interface StallWatchDeps {
  now(): number;
  /** Read at every check, so a changed setting applies to the running turn. */
  limitMs(): number;
}

/** Milliseconds until `lastActivity` is `limitMs` old; 0 once it is. */
export function silenceDue(lastActivity: number, now: number, limitMs: number): number {
  return Math.max(0, lastActivity + limitMs - now);
}

export class StallWatch {
  private watching = false;
  private lastActivity = 0;
  private silentSince: number | null = null;
  private timer: ReturnType<typeof setTimeout> | undefined;

  /** `onChange` hears when the silence began once it counts as a stall, and null when it ends. */
  constructor(
    private readonly onChange: (silentSince: number | null) => void,
    private readonly deps: StallWatchDeps,
  ) {}

  /** Whether the tab now waits on the agent; the silence counts from here. */
  setWatching(watching: boolean): void {
    if (watching === this.watching) return;
    this.watching = watching;
    if (watching) {
      this.lastActivity = this.deps.now();
      this.schedule();
    } else {
      clearTimeout(this.timer);
      this.setSilent(null);
    }
  }

  /** Something of the agent's reached the tab. */
  activity(): void {
    this.lastActivity = this.deps.now();
    if (this.silentSince === null) return;
    this.setSilent(null);
    if (this.watching) this.schedule();
  }

  dispose(): void {
    this.watching = false;
    clearTimeout(this.timer);
  }

  // One timer per silence, not per event: a check that finds fresh activity
  // simply waits for the new deadline.
  private schedule(): void {
    clearTimeout(this.timer);
    this.timer = setTimeout(this.check, silenceDue(this.lastActivity, this.deps.now(), this.deps.limitMs()));
  }

  private readonly check = (): void => {
    if (!this.watching) return;
    if (silenceDue(this.lastActivity, this.deps.now(), this.deps.limitMs()) > 0) this.schedule();
    else this.setSilent(this.lastActivity);
  };

  private setSilent(since: number | null): void {
    if (since === this.silentSince) return;
    this.silentSince = since;
    this.onChange(since);
  }
}
