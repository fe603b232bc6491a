// The window-wide keys of the focused tab. Only the focused tab listens, so one
// key press never acts on every open tab.

export type TabKeyCommand =
  | "toggle_palette"
  | "suppress_select_all"
  | "focus_composer"
  | "new_chat"
  | "open_find"
  | "toggle_workspace_popover"
  | "toggle_settings"
  | "toggle_jobs"
  | "toggle_sidebar"
  | "toggle_context_panel"
  | "abort";

export interface TabKeyContext {
  busy: boolean;
  /**
   * A surface (palette, dialog, popover, menu) is drawn: Escape is the
   * surface stack's and closes it. An open flag alone does not count.
   */
  surfaceOpen: boolean;
}

export interface KeyLike {
  key: string;
  /** The physical key; letters typed with Alt may not give their letter in `key` (⌥B on macOS gives ∫). */
  code?: string;
  ctrlKey: boolean;
  metaKey: boolean;
  altKey: boolean;
  target: EventTarget | null;
}

const TEXT_INPUT_TYPES = new Set(["text", "search", "url", "tel", "email", "password", "number", ""]);

/** Whether keys typed here belong to the text under the caret. */
export function isTextField(target: EventTarget | null): boolean {
  if (typeof HTMLElement === "undefined" || !(target instanceof HTMLElement)) return false;
  if (target instanceof HTMLTextAreaElement) return true;
  if (target instanceof HTMLInputElement) return TEXT_INPUT_TYPES.has(target.type);
  return target.isContentEditable;
}

// Ctrl on every platform also means ⌘; letters match in either case.
const MOD_BINDINGS: Readonly<Record<string, TabKeyCommand>> = {
  k: "toggle_palette",
  l: "focus_composer",
  n: "new_chat",
  f: "open_find",
  o: "toggle_workspace_popover",
  ",": "toggle_settings",
  j: "toggle_jobs",
  // The sidebar and the context panel belong to the root's shared layout; the
  // tab's toggles defer to it.
  b: "toggle_sidebar",
};

/** What a key press means for the focused tab, or null when the tab leaves it alone. */
export function tabKeyCommand(e: KeyLike, ctx: TabKeyContext): TabKeyCommand | null {
  const mod = e.ctrlKey || e.metaKey;
  if (mod && !e.altKey) {
    const key = e.key.toLowerCase();
    if (key === "a") return isTextField(e.target) ? null : "suppress_select_all";
    return Object.hasOwn(MOD_BINDINGS, key) ? MOD_BINDINGS[key] : null;
  }
  if (mod && e.altKey) {
    return e.key.toLowerCase() === "b" || e.code === "KeyB" ? "toggle_context_panel" : null;
  }
  if (e.key === "Escape" && !e.altKey) {
    // Text fields keep Escape for themselves.
    if (ctx.busy && !ctx.surfaceOpen && !isTextField(e.target)) return "abort";
  }
  return null;
}
