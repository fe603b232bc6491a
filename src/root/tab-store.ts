// One tab's state holder: the tab runtime dispatches into it, the root's
// events arrive through the same `dispatch`, and views subscribe to it.

import { createInitialState } from "../state/initial-state";
import { reduce } from "../state/reduce";
import type { Action, State } from "../state/types";

export interface TabStore {
  getState(): State;
  /** Applies one action through `reduce`; subscribers hear of it only when the state changed. */
  dispatch(action: Action): void;
  subscribe(listener: () => void): () => void;
}

export function createTabStore(initial: State = createInitialState()): TabStore {
  let state = initial;
  const listeners = new Set<() => void>();
  return {
    getState: () => state,
    dispatch: (action) => {
      const next = reduce(state, action);
      if (next === state) return;
      state = next;
      for (const listener of listeners) listener();
    },
    subscribe: (listener) => {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}
