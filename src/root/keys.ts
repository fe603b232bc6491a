// The window-wide keys that act on the tab list. They belong to the root, not
// to a tab, so they act wherever the focus is. "Ctrl" is Ctrl or ⌘ on every
// platform; letters match in either case.

export type RootKeyCommand = "new_tab" | "close_tab" | "next_tab" | "previous_tab";

export interface RootKeyLike {
  key: string;
  /** The physical key: WebKitGTK reports Ctrl+Shift+Tab with the key "Unidentified" but the code "Tab". */
  code?: string;
  ctrlKey: boolean;
  metaKey: boolean;
  altKey: boolean;
  shiftKey: boolean;
}

/** What a key press means for the tab list, or null when the root leaves it alone. */
export function rootKeyCommand(e: RootKeyLike): RootKeyCommand | null {
  if (!(e.ctrlKey || e.metaKey) || e.altKey) return null;
  if (e.key === "Tab" || e.code === "Tab") return e.shiftKey ? "previous_tab" : "next_tab";
  switch (e.key.toLowerCase()) {
    case "t":
      return "new_tab";
    case "w":
      return "close_tab";
    default:
      return null;
  }
}
