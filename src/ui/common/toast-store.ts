// The toast of one tab (or of the window): at most one message, hidden by timers.
//
// Every show starts its own timer, and a firing timer hides whatever is showing at that
// moment, so an older timer may cut a newer toast short; this keeps a burst of confirmations
// from stacking up on screen.

export const TOAST_DEFAULT_MS = 1600;

export interface ToastMessage {
  /** Distinct per show, so the view can replay its entrance for a replaced message. */
  readonly id: number;
  readonly text: string;
  readonly yolo: boolean;
}

export interface ToastStore {
  /** Shows `text` now, replacing any toast on screen; hides it after `durationMs`. */
  show(text: string, yolo?: boolean, durationMs?: number): void;
  current(): ToastMessage | null;
  subscribe(listener: () => void): () => void;
  /** Cancels pending timers; for a tab that is going away. */
  dispose(): void;
}

export function createToastStore(): ToastStore {
  let message: ToastMessage | null = null;
  let nextId = 1;
  const timers = new Set<ReturnType<typeof setTimeout>>();
  const listeners = new Set<() => void>();

  const set = (next: ToastMessage | null) => {
    message = next;
    for (const listener of [...listeners]) listener();
  };

  return {
    show(text, yolo = false, durationMs = TOAST_DEFAULT_MS) {
      set({ id: nextId++, text, yolo });
      const timer = setTimeout(() => {
        timers.delete(timer);
        if (message !== null) set(null);
      }, durationMs);
      timers.add(timer);
    },
    current: () => message,
    subscribe(listener) {
      const entry = () => listener();
      listeners.add(entry);
      return () => {
        listeners.delete(entry);
      };
    },
    dispose() {
      for (const timer of timers) clearTimeout(timer);
      timers.clear();
    },
  };
}
