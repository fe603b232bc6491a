// Arrow keys in menus: the focus moves between a menu's items, wrapping at
// both ends; Home and End jump to the first and last item. Escape is the
// surface stack's (use-surface.ts). Put `onKeyDown={moveMenuFocus}` on the
// element with role="menu" and focus its first item when it opens.
import type { KeyboardEvent } from "react";

const ITEM = '[role="menuitem"], [role="menuitemradio"], [role="menuitemcheckbox"]';

/** The item a navigation key moves to from `index` (-1: none focused) among `count`; null for other keys. */
export function menuKeyTarget(key: string, index: number, count: number): number | null {
  if (count === 0) return null;
  switch (key) {
    case "ArrowDown":
      return index < 0 ? 0 : (index + 1) % count;
    case "ArrowUp":
      return index <= 0 ? count - 1 : index - 1;
    case "Home":
      return 0;
    case "End":
      return count - 1;
    default:
      return null;
  }
}

export function menuItems(menu: Element): HTMLElement[] {
  return Array.from(menu.querySelectorAll<HTMLElement>(ITEM));
}

/** Focuses the first item of `menu`, if it has one. */
export function focusFirstMenuItem(menu: Element | null): void {
  if (menu) menuItems(menu)[0]?.focus();
}

export function moveMenuFocus(e: KeyboardEvent<HTMLElement>): void {
  if (e.ctrlKey || e.metaKey || e.altKey) return;
  // A text field inside a menu keeps its own keys.
  if (e.target instanceof HTMLInputElement || e.target instanceof HTMLTextAreaElement) return;
  const items = menuItems(e.currentTarget);
  const target = menuKeyTarget(e.key, items.indexOf(e.target as HTMLElement), items.length);
  if (target === null) return;
  e.preventDefault();
  items[target].focus();
}
