// The surfaces open over the window (the palette, dialogs, popovers, menus), in
// the order they opened. Escape closes the topmost one that is drawn, and only
// when none is drawn may it stop the running turn. A surface is on the stack
// only while its element is mounted, and one inside a hidden tab counts as not
// drawn, so an open flag whose surface is not on screen never holds Escape back.
//
// Views register with `useSurface` (use-surface.ts). The stack listens for
// Escape on the window, after the focused element's own handlers (a field that
// uses Escape itself calls preventDefault and keeps it); the focused tab's key
// handler leaves Escape alone while the stack has a drawn surface.

export interface Surface {
  /** Closes the surface; called for Escape when it is the topmost drawn one. */
  close(): void;
  /** The element the surface draws; without one it counts as drawn. */
  element?: () => Element | null;
}

/** Mounted and not inside a hidden subtree (a hidden tab's window). */
export function isDrawn(surface: Surface): boolean {
  if (!surface.element) return true;
  const el = surface.element();
  return el !== null && el.isConnected && el.closest("[hidden]") === null;
}

export class SurfaceStack {
  private entries: Surface[] = [];

  constructor(private readonly drawn: (surface: Surface) => boolean = isDrawn) {}

  /** Puts `surface` on top; the answer takes it off again (wherever it is by then). */
  open(surface: Surface): () => void {
    this.entries.push(surface);
    return () => {
      const at = this.entries.lastIndexOf(surface);
      if (at >= 0) this.entries.splice(at, 1);
    };
  }

  /** The topmost surface that is drawn, or null. */
  top(): Surface | null {
    for (let i = this.entries.length - 1; i >= 0; i--) {
      if (this.drawn(this.entries[i])) return this.entries[i];
    }
    return null;
  }

  /** Closes the topmost drawn surface; false when there was none. */
  closeTop(): boolean {
    const surface = this.top();
    if (surface === null) return false;
    surface.close();
    return true;
  }

  /** Escape closes the topmost drawn surface, unless a handler nearer the focus took the key. */
  handleKey = (e: KeyboardEvent): void => {
    if (e.key !== "Escape" || e.defaultPrevented || e.isComposing) return;
    if (this.closeTop()) e.preventDefault();
  };
}

/** The one stack of the window: every tab's surfaces and the root's. */
export const windowSurfaces = new SurfaceStack();

if (typeof window !== "undefined") window.addEventListener("keydown", windowSurfaces.handleKey);
