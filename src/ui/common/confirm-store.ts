// One question to the user at a time, answered yes or no.
//
// A question asked while another shows replaces it, and the one replaced is
// answered "no": nothing waits forever, and nothing happens without a yes.

export interface ConfirmQuestion {
  readonly title: string;
  readonly message: string;
  readonly confirmLabel: string;
  readonly cancelLabel: string;
}

export interface ConfirmRequest extends ConfirmQuestion {
  /** Distinct per question, so the view starts afresh for a replaced one. */
  readonly id: number;
}

export interface ConfirmStore {
  /** Shows the question; resolves true once confirmed, false when cancelled or replaced. */
  ask(question: ConfirmQuestion): Promise<boolean>;
  current(): ConfirmRequest | null;
  /** The user's answer to the question showing now. */
  answer(confirmed: boolean): void;
  subscribe(listener: () => void): () => void;
}

export function createConfirmStore(): ConfirmStore {
  let request: ConfirmRequest | null = null;
  let settle: ((confirmed: boolean) => void) | null = null;
  let nextId = 1;
  const listeners = new Set<() => void>();

  const show = (next: ConfirmRequest | null) => {
    request = next;
    for (const listener of [...listeners]) listener();
  };
  const finish = (confirmed: boolean) => {
    const done = settle;
    settle = null;
    done?.(confirmed);
  };

  return {
    ask(question) {
      finish(false);
      return new Promise<boolean>((resolve) => {
        settle = resolve;
        show({ ...question, id: nextId++ });
      });
    },
    current: () => request,
    answer(confirmed) {
      if (request === null) return;
      show(null);
      finish(confirmed);
    },
    subscribe(listener) {
      const entry = () => listener();
      listeners.add(entry);
      return () => {
        listeners.delete(entry);
      };
    },
  };
}
