import { useEffect, useState, useSyncExternalStore } from "react";
import type { State } from "../state/types";
import type { RegisterDispatch } from "./controller";
import { createTabStore, type TabStore } from "./tab-store";

/**
 * The tab's store for the life of its runtime, registered with the root so
 * the tab's events reach it (and whatever was held for it arrives at once).
 */
export function useTabStore(tabId: string, registerDispatch: RegisterDispatch): [State, TabStore] {
  const [store] = useState(createTabStore);
  useEffect(() => {
    registerDispatch(tabId, store.deliver);
    return () => registerDispatch(tabId, null);
  }, [tabId, registerDispatch, store]);
  const state = useSyncExternalStore(store.subscribe, store.getState);
  return [state, store];
}
