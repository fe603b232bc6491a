/**
 * Time and pacing in one place, so the fast mode can pin both: a fixed clock makes names,
 * timestamps and transcripts reproducible, and zero delays make tests quick.
 */
export interface Clock {
  /** Milliseconds since the epoch. */
  now(): number;
  /** True in the deterministic fast mode. */
  readonly fixed: boolean;
  /** Waits about `ms` in the realistic mode; only yields to the event loop in the fast mode. */
  sleep(ms: number, signal?: AbortSignal): Promise<void>;
  /** A streaming pause between two tokens. */
  tokenPause(signal?: AbortSignal): Promise<void>;
  /** Twelve digits YYYYMMDDhhmm, as used in session names. */
  stamp(): string;
}

/** The moment the fast mode lives in: 31 January 2025, 09:45 UTC. */
export const FIXED_EPOCH_MS = Date.UTC(2025, 0, 31, 9, 45, 0);

const pad = (n: number) => String(n).padStart(2, "0");

function abortable(ms: number, signal?: AbortSignal): Promise<void> {
  return new Promise((resolve) => {
    if (signal?.aborted) return resolve();
    const timer = setTimeout(done, ms);
    function done() {
      clearTimeout(timer);
      signal?.removeEventListener("abort", done);
      resolve();
    }
    signal?.addEventListener("abort", done, { once: true });
  });
}

const yieldOnce = () => new Promise<void>((resolve) => setImmediate(resolve));

export function realClock(tokenPauseMs?: number): Clock {
  return {
    fixed: false,
    now: () => Date.now(),
    sleep: (ms, signal) => abortable(ms, signal),
    tokenPause: (signal) => abortable(tokenPauseMs ?? 15 + Math.floor(Math.random() * 16), signal),
    stamp() {
      const d = new Date();
      return `${d.getFullYear()}${pad(d.getMonth() + 1)}${pad(d.getDate())}${pad(d.getHours())}${pad(d.getMinutes())}`;
    },
  };
}

export function fixedClock(): Clock {
  return {
    fixed: true,
    now: () => FIXED_EPOCH_MS,
    sleep: () => yieldOnce(),
    tokenPause: () => yieldOnce(),
    stamp() {
      const d = new Date(FIXED_EPOCH_MS);
      return `${d.getUTCFullYear()}${pad(d.getUTCMonth() + 1)}${pad(d.getUTCDate())}${pad(d.getUTCHours())}${pad(d.getUTCMinutes())}`;
    },
  };
}
