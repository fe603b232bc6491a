// Background jobs are listed while the jobs popover is open in the focused
// tab: at once, then every 1500 ms until the popover closes or the tab loses
// the focus.

export const JOBS_POLL_MS = 1500;

export class JobsPoller {
  private timer: ReturnType<typeof setInterval> | null = null;

  constructor(private readonly poll: () => void) {}

  /** Starts or stops polling; asking for the state it is already in changes nothing. */
  setActive(active: boolean): void {
    if (active === (this.timer !== null)) return;
    if (!active) {
      this.stop();
      return;
    }
    this.poll();
    this.timer = setInterval(this.poll, JOBS_POLL_MS);
  }

  stop(): void {
    if (this.timer !== null) clearInterval(this.timer);
    this.timer = null;
  }
}
