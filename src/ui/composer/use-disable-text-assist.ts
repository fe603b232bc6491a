// macOS corrects, capitalises and spell-checks text fields by default, which
// mangles paths, commands and code typed for the agent. Elsewhere nothing changes.
import { useEffect } from "react";
import { isMacPlatform } from "../../appearance/platform";

const EDITABLE = "input, textarea, [contenteditable]:not([contenteditable='false'])";

export function disableTextAssist(el: Element): void {
  if (!el.matches(EDITABLE)) return;
  el.setAttribute("autocorrect", "off");
  el.setAttribute("autocapitalize", "off");
  el.setAttribute("spellcheck", "false");
}

function disableWithin(root: Element): void {
  disableTextAssist(root);
  root.querySelectorAll(EDITABLE).forEach(disableTextAssist);
}

// One watcher for the document, however many composers ask for it.
let users = 0;
let stopWatching: (() => void) | null = null;

function watchDocument(): () => void {
  disableWithin(document.documentElement);
  const onFocus = (e: FocusEvent) => {
    if (e.target instanceof Element) disableTextAssist(e.target);
  };
  const observer = new MutationObserver((records) => {
    for (const record of records) {
      record.addedNodes.forEach((node) => {
        if (node instanceof Element) disableWithin(node);
      });
    }
  });
  document.addEventListener("focusin", onFocus, true);
  observer.observe(document.documentElement, { childList: true, subtree: true });
  return () => {
    document.removeEventListener("focusin", onFocus, true);
    observer.disconnect();
  };
}

export function useDisableTextAssist(): void {
  useEffect(() => {
    if (!isMacPlatform()) return;
    users += 1;
    if (users === 1) stopWatching = watchDocument();
    return () => {
      users -= 1;
      if (users === 0) {
        stopWatching?.();
        stopWatching = null;
      }
    };
  }, []);
}
