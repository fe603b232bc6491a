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
  /** The root's way in: an action that came from the agent. Delivery listeners hear of every one, changed state or not. */
  deliver(action: Action): void;
  subscribeDelivery(listener: () => void): () => void;
}

export function createTabStore(initial: State = createInitialState()): TabStore {
  let state = initial;
  const listeners = new Set<() => void>();
  const deliveryListeners = new Set<() => void>();
  const dispatch = (action: Action): void => {
    const next = reduce(state, action);
    if (next === state) return;
    state = next;
    for (const listener of listeners) listener();
  };
  return {
    getState: () => state,
    dispatch,
    subscribe: (listener) => {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    deliver: (action) => {
      dispatch(action);
      // After the change, so a listener sees the state the agent's word made.
      for (const listener of deliveryListeners) listener();
    },
    subscribeDelivery: (listener) => {
      deliveryListeners.add(listener);
      return () => deliveryListeners.delete(listener);
    },
  };
}
