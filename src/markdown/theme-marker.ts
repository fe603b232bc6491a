// Code colours follow the document's theme marker (`data-theme` on the root
// element). One observer serves every code view on the page and exists only
// while some view is listening.
import { useSyncExternalStore } from "react";
import { THEME } from "../appearance/theme";

export type CodePaletteName = "light" | "dark";

const listeners = new Set<() => void>();
let observer: MutationObserver | null = null;

function readMarker(): CodePaletteName {
  return document.documentElement.getAttribute("data-theme") === THEME.light ? "light" : "dark";
}

function subscribe(listener: () => void): () => void {
  listeners.add(listener);
  if (!observer) {
    observer = new MutationObserver(() => listeners.forEach((l) => l()));
    observer.observe(document.documentElement, { attributes: true, attributeFilter: ["data-theme"] });
  }
  return () => {
    listeners.delete(listener);
    if (listeners.size === 0) {
      observer?.disconnect();
      observer = null;
    }
  };
}

/** "light" when the document's theme marker says so, "dark" otherwise; live. */
export function useCodePaletteName(): CodePaletteName {
  return useSyncExternalStore(subscribe, readMarker, () => "dark");
}
