// Keeps the keyboard inside a modal surface while it is mounted and gives the
// focus back when it goes: Tab and Shift+Tab cycle through the surface's
// controls (a script may still move the focus out: a command that focuses the
// composer must be able to), and on unmount the element that had the focus before gets it
// again, unless something outside the surface took it in the meantime (a
// command that focused the composer keeps that focus).
import { useLayoutEffect, type RefObject } from "react";

const FOCUSABLE = [
  "a[href]",
  "button:not([disabled])",
  "input:not([disabled]):not([type='hidden'])",
  "select:not([disabled])",
  "textarea:not([disabled])",
  "[tabindex]:not([tabindex='-1'])",
  "[contenteditable='true']",
].join(",");

/** The controls Tab visits inside `container`, in document order. */
export function focusableIn(container: Element): HTMLElement[] {
  return Array.from(container.querySelectorAll<HTMLElement>(FOCUSABLE)).filter(
    (el) => !el.closest("[hidden]") && el.getAttribute("aria-hidden") !== "true",
  );
}

/**
 * Where Tab goes from `index` (-1: focus is on the container or elsewhere)
 * among `count` controls: wrapping at both ends, or null to leave it to the
 * browser.
 */
export function trappedTabTarget(index: number, count: number, backwards: boolean): number | null {
  if (count === 0) return -1;
  if (index < 0) return backwards ? count - 1 : 0;
  if (backwards && index === 0) return count - 1;
  if (!backwards && index === count - 1) return 0;
  return null;
}

export interface FocusTrapOptions {
  /** Focus the first control (or the container) on mount; false when the surface places the focus itself. */
  autoFocus?: boolean;
}

export function useFocusTrap(ref: RefObject<HTMLElement | null>, { autoFocus = true }: FocusTrapOptions = {}): void {
  useLayoutEffect(() => {
    const container = ref.current;
    if (!container) return;
    const doc = container.ownerDocument;
    const previous = doc.activeElement instanceof HTMLElement ? doc.activeElement : null;
    if (autoFocus && !container.contains(doc.activeElement)) {
      (focusableIn(container)[0] ?? container).focus();
    }

    const onKeyDown = (e: KeyboardEvent) => {
      if (e.key !== "Tab" || e.ctrlKey || e.metaKey || e.altKey || e.defaultPrevented) return;
      const controls = focusableIn(container);
      const target = trappedTabTarget(controls.indexOf(doc.activeElement as HTMLElement), controls.length, e.shiftKey);
      if (target === null) return;
      e.preventDefault();
      (target < 0 ? container : controls[target]).focus();
    };
    container.addEventListener("keydown", onKeyDown);
    return () => {
      container.removeEventListener("keydown", onKeyDown);
      const active = doc.activeElement;
      const focusLeftWithUs = active === null || active === doc.body || container.contains(active);
      if (focusLeftWithUs && previous?.isConnected) previous.focus();
    };
    // Mounting is opening: the trap is set once per opening.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);
}
