// True while the window can be seen: clocks and polls pause while it cannot.
import { useSyncExternalStore } from "react";
import { isDocumentVisible } from "../../appearance/motion";

function subscribe(onChange: () => void): () => void {
  document.addEventListener("visibilitychange", onChange);
  return () => document.removeEventListener("visibilitychange", onChange);
}

export function useDocumentVisible(): boolean {
  return useSyncExternalStore(subscribe, isDocumentVisible, () => true);
}
