// Keyboard shortcuts the way the platform names its keys: key caps for hints, menus and rows,
// and shortcut texts for use inside localised strings.
import { getPlatform, isMacPlatform, type Platform } from "../../appearance/platform";
import "./shortcut.css";

export { isMacPlatform };

/** Canonical key names; the signs are accepted as aliases so callers can write either. */
const ALIASES: Readonly<Record<string, string>> = {
  "⌘": "mod",
  "⇧": "shift",
  "⏎": "enter",
  "⇥": "tab",
  "↑↓": "updown",
};

const MAC_LABELS: Readonly<Record<string, string>> = {
  mod: "⌘",
  shift: "⇧",
  alt: "⌥",
  enter: "Enter",
  tab: "Tab",
  esc: "Esc",
  updown: "↑↓",
};

const OTHER_LABELS: Readonly<Record<string, string>> = {
  mod: "Ctrl",
  shift: "Shift",
  alt: "Alt",
  enter: "Enter",
  tab: "Tab",
  esc: "Esc",
  updown: "↑↓",
};

/** The canonical name of a key ("⌘" → "mod"); any other text stands for itself. */
export function keyName(key: string): string {
  return Object.hasOwn(ALIASES, key) ? ALIASES[key] : key;
}

/** The label of one key on `platform`. */
export function keyLabel(key: string, platform: Platform = getPlatform()): string {
  const name = keyName(key);
  const labels = platform === "macos" ? MAC_LABELS : OTHER_LABELS;
  return Object.hasOwn(labels, name) ? labels[name] : name;
}

/** A shortcut as one text: ⌘N on macOS, Ctrl+N elsewhere. */
export function shortcutText(keys: readonly string[], platform: Platform = getPlatform()): string {
  return keys.map((k) => keyLabel(k, platform)).join(platform === "macos" ? "" : "+");
}

/** A localised text with each ⌘ replaced by the platform's mod label. */
export function localizeShortcutText(text: string, platform: Platform = getPlatform()): string {
  return text.replaceAll("⌘", keyLabel("mod", platform));
}

export interface ShortcutProps {
  keys: readonly string[];
  /** Narrower mod cap, for the dense rows of the composer popups and the palette. */
  compact?: boolean;
  className?: string;
}

/** Key caps for a shortcut, one per key in order. */
export function Shortcut({ keys, compact = false, className }: ShortcutProps) {
  const platform = getPlatform();
  const classes = ["shortcut", compact ? "shortcut--compact" : "", className ?? ""].filter(Boolean).join(" ");
  return (
    <span className={classes}>
      {keys.map((key, i) => (
        <kbd key={i} className="kbd" data-key={keyName(key)}>
          {keyLabel(key, platform)}
        </kbd>
      ))}
    </span>
  );
}
