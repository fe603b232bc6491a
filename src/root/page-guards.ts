// Guards of the page against its own browser: the web view's context menu
// (with its Reload) never shows, and in packaged builds the reload keys do
// nothing, since a reload would drop every tab's state. Installed once at
// start, in the capture phase so no handler below can skip them; they only
// prevent the default, so the page's own right-click actions still run.

export interface ReloadKeyLike {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  altKey: boolean;
}

/** F5 (with any modifier) and Ctrl or ⌘ with R in either case (Shift included: a hard reload). */
export function isReloadKey(e: ReloadKeyLike): boolean {
  if (e.key === "F5") return true;
  return (e.ctrlKey || e.metaKey) && !e.altKey && e.key.toLowerCase() === "r";
}

export interface PageGuardOptions {
  /** Packaged builds swallow the reload keys; the development server keeps them. */
  swallowReload: boolean;
}

/** Installs the guards on `target`; the answer removes them. */
export function installPageGuards(target: Window, { swallowReload }: PageGuardOptions): () => void {
  const onContextMenu = (e: Event) => e.preventDefault();
  const onKeyDown = (e: KeyboardEvent) => {
    if (isReloadKey(e)) e.preventDefault();
  };
  target.addEventListener("contextmenu", onContextMenu, true);
  if (swallowReload) target.addEventListener("keydown", onKeyDown, true);
  return () => {
    target.removeEventListener("contextmenu", onContextMenu, true);
    target.removeEventListener("keydown", onKeyDown, true);
  };
}
