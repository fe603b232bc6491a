/** Which response command answers a request; path access is answered like a command confirmation. */
export type ApprovalKind = "confirm" | "choice" | "plan" | "checkpoint" | "revision";

/** Thrown into a waiting turn when its request is voided (abort, end of turn, closed tab). */
export class ApprovalVoided extends Error {
  constructor() {
    super("approval voided");
  }
}

interface OpenRequest {
  kind: ApprovalKind;
  resolve: (response: unknown) => void;
  reject: (err: Error) => void;
  /** Sends the request event again, for an interface that reloaded while it was open. */
  announce: () => void;
}

/**
 * The open approval requests of one tab. A turn awaits `ask`, which resolves with the user's
 * answer; ids grow for the life of the tab, so a late answer to a voided request can never
 * be taken for the answer to a newer one.
 */
export class ApprovalBroker {
  private nextId = 1;
  private readonly open = new Map<number, OpenRequest>();

  ask<T>(kind: ApprovalKind, announce: (id: number) => void, signal: AbortSignal): Promise<T> {
    if (signal.aborted) return Promise.reject(new ApprovalVoided());
    const id = this.nextId++;
    return new Promise<T>((resolve, reject) => {
      const onAbort = () => {
        this.open.delete(id);
        reject(new ApprovalVoided());
      };
      signal.addEventListener("abort", onAbort, { once: true });
      this.open.set(id, {
        kind,
        resolve: (r) => {
          signal.removeEventListener("abort", onAbort);
          resolve(r as T);
        },
        reject: (e) => {
          signal.removeEventListener("abort", onAbort);
          reject(e);
        },
        announce: () => announce(id),
      });
      announce(id);
    });
  }

  /** Hands an answer to its waiting request; false when no such request is open. */
  answer(kind: ApprovalKind, id: number, response: unknown): boolean {
    const req = this.open.get(id);
    if (!req || req.kind !== kind) return false;
    this.open.delete(id);
    req.resolve(response);
    return true;
  }

  /** Ends every open request: after `$turn_complete` nobody may answer them any more. */
  voidAll(): void {
    const pending = [...this.open.values()];
    this.open.clear();
    for (const req of pending) req.reject(new ApprovalVoided());
  }

  reannounce(): void {
    for (const req of this.open.values()) req.announce();
  }

  get size(): number {
    return this.open.size;
  }
}
