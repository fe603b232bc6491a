// Theme, style, font scale and body font of the whole window: identifiers, their mapping,
// storage, and application to the document.
//
// Read with `getAppearance()` or `useAppearance()`, change with the setters below; each
// change is applied to the document and stored at once. `initAppearance()` runs once at start.
import { useSyncExternalStore } from "react";

export const THEME = { dark: "dark", light: "light" } as const;
export const THEME_STYLE = {
  graphite: "graphite",
  sandstone: "sandstone",
  porcelain: "porcelain",
  midnight: "midnight",
} as const;
export const FONT_SCALE = { small: "small", medium: "medium", large: "large" } as const;
export const FONT_FAMILY = { sans: "sans", system: "system", serif: "serif", custom: "custom" } as const;

export type Theme = (typeof THEME)[keyof typeof THEME];
export type ThemeStyle = (typeof THEME_STYLE)[keyof typeof THEME_STYLE];
export type FontScale = (typeof FONT_SCALE)[keyof typeof FONT_SCALE];
export type FontFamily = (typeof FONT_FAMILY)[keyof typeof FONT_FAMILY];

export const THEMES: readonly Theme[] = Object.values(THEME);
/** In display order. */
export const THEME_STYLES: readonly ThemeStyle[] = ["graphite", "sandstone", "porcelain", "midnight"];
export const FONT_SCALES: readonly FontScale[] = Object.values(FONT_SCALE);
export const FONT_FAMILIES: readonly FontFamily[] = Object.values(FONT_FAMILY);

export const THEME_STYLE_THEME: Readonly<Record<ThemeStyle, Theme>> = {
  graphite: "dark",
  sandstone: "light",
  porcelain: "light",
  midnight: "dark",
};

export const DEFAULT_THEME_STYLE: Readonly<Record<Theme, ThemeStyle>> = {
  dark: "graphite",
  light: "sandstone",
};

/** Base, surface and accent, drawn side by side in the style pickers. */
export const THEME_STYLE_SWATCHES: Readonly<Record<ThemeStyle, readonly [string, string, string]>> = {
  graphite: ["#0f0f12", "#1f2024", "#e96f49"],
  sandstone: ["#faf6f1", "#efe8df", "#d9480f"],
  porcelain: ["#fcfcfc", "#f0f0f0", "#6e69b7"],
  midnight: ["#090f1b", "#1b2130", "#a09cf0"],
};

export const FONT_SCALE_ZOOM: Readonly<Record<FontScale, number>> = {
  small: 0.875,
  medium: 1,
  large: 1.125,
};

export const FONT_FAMILY_STACK: Readonly<Record<Exclude<FontFamily, "custom">, string>> = {
  sans: '"Geist", system-ui, sans-serif',
  system: '-apple-system, system-ui, "Segoe UI", Roboto, sans-serif',
  serif: 'Georgia, "Times New Roman", serif',
};

export const THEME_STORAGE_KEY = "veldrane.theme";
export const THEME_STYLE_STORAGE_KEY = "veldrane.themeStyle";
export const FONT_SCALE_STORAGE_KEY = "veldrane.fontScale";
export const FONT_FAMILY_STORAGE_KEY = "veldrane.fontFamily";
export const CUSTOM_FONT_FAMILY_STORAGE_KEY = "veldrane.customFontFamily";

const includes = <T extends string>(list: readonly T[], value: unknown): value is T =>
  typeof value === "string" && (list as readonly string[]).includes(value);

export const isTheme = (value: unknown): value is Theme => includes(THEMES, value);
export const isThemeStyle = (value: unknown): value is ThemeStyle => includes(THEME_STYLES, value);
export const isFontScale = (value: unknown): value is FontScale => includes(FONT_SCALES, value);
export const isFontFamily = (value: unknown): value is FontFamily => includes(FONT_FAMILIES, value);

export const themeForStyle = (style: ThemeStyle): Theme => THEME_STYLE_THEME[style];
export const defaultStyleForTheme = (theme: Theme): ThemeStyle => DEFAULT_THEME_STYLE[theme];

export interface Appearance {
  readonly theme: Theme;
  readonly style: ThemeStyle;
  readonly fontScale: FontScale;
  readonly fontFamily: FontFamily;
  /** As last set: untrimmed while the user types, trimmed once the field is left. */
  readonly customFontFamily: string;
}

export interface StoredAppearance {
  theme: string | null;
  style: string | null;
  fontScale: string | null;
  fontFamily: string | null;
  customFontFamily: string | null;
}

/**
 * Theme and style from stored values: a valid style wins and brings its theme (a stored theme
 * that contradicts it is ignored); else a valid theme with its default style; else null, and
 * the graphite values of the base style sheet apply.
 */
export function themeFromStorage(theme: string | null, style: string | null): { theme: Theme; style: ThemeStyle } | null {
  if (isThemeStyle(style)) return { theme: themeForStyle(style), style };
  if (isTheme(theme)) return { theme, style: defaultStyleForTheme(theme) };
  return null;
}

/** The starting appearance; anything absent or invalid falls back to its default. */
export function appearanceFromStorage(stored: StoredAppearance): Appearance {
  const themed = themeFromStorage(stored.theme, stored.style) ?? { theme: "dark", style: "graphite" };
  return {
    ...themed,
    fontScale: isFontScale(stored.fontScale) ? stored.fontScale : "medium",
    fontFamily: isFontFamily(stored.fontFamily) ? stored.fontFamily : "sans",
    customFontFamily: stored.customFontFamily ?? "",
  };
}

/** The font stack `--font-sans` takes; a blank custom stack falls back to the sans stack. */
export function fontStack(family: FontFamily, custom: string): string {
  if (family === "custom") {
    const trimmed = custom.trim();
    return trimmed === "" ? FONT_FAMILY_STACK.sans : trimmed;
  }
  return FONT_FAMILY_STACK[family];
}

// Transitions between appearances: a theme brings its default style, a style brings its theme.
export const withTheme = (a: Appearance, theme: Theme): Appearance => ({ ...a, theme, style: defaultStyleForTheme(theme) });
export const withStyle = (a: Appearance, style: ThemeStyle): Appearance => ({ ...a, style, theme: themeForStyle(style) });
export const withToggledTheme = (a: Appearance): Appearance => withTheme(a, a.theme === "dark" ? "light" : "dark");

function readStorage(key: string): string | null {
  try {
    return localStorage.getItem(key);
  } catch {
    return null;
  }
}

function writeStorage(key: string, value: string): void {
  try {
    localStorage.setItem(key, value);
  } catch {
    // Storage full or blocked: the change still applies for this run.
  }
}

export function readStoredAppearance(): StoredAppearance {
  return {
    theme: readStorage(THEME_STORAGE_KEY),
    style: readStorage(THEME_STYLE_STORAGE_KEY),
    fontScale: readStorage(FONT_SCALE_STORAGE_KEY),
    fontFamily: readStorage(FONT_FAMILY_STORAGE_KEY),
    customFontFamily: readStorage(CUSTOM_FONT_FAMILY_STORAGE_KEY),
  };
}

function applyThemeAttributes(a: Appearance): void {
  const root = document.documentElement;
  root.dataset.theme = a.theme;
  root.dataset.themeStyle = a.style;
  writeStorage(THEME_STORAGE_KEY, a.theme);
  writeStorage(THEME_STYLE_STORAGE_KEY, a.style);
}

function applyFontScale(a: Appearance): void {
  // Zoom scales every pixel size of the interface without touching a single rule.
  document.documentElement.style.setProperty("zoom", String(FONT_SCALE_ZOOM[a.fontScale]));
  writeStorage(FONT_SCALE_STORAGE_KEY, a.fontScale);
}

function applyFontFamily(a: Appearance): void {
  document.documentElement.style.setProperty("--font-sans", fontStack(a.fontFamily, a.customFontFamily));
  writeStorage(FONT_FAMILY_STORAGE_KEY, a.fontFamily);
  writeStorage(CUSTOM_FONT_FAMILY_STORAGE_KEY, a.customFontFamily);
}

let current: Appearance = appearanceFromStorage(readStoredAppearance());
const listeners = new Set<() => void>();

function commit(next: Appearance): void {
  const prev = current;
  const themeChanged = next.theme !== prev.theme || next.style !== prev.style;
  const scaleChanged = next.fontScale !== prev.fontScale;
  const fontChanged = next.fontFamily !== prev.fontFamily || next.customFontFamily !== prev.customFontFamily;
  if (!themeChanged && !scaleChanged && !fontChanged) return;
  current = next;
  if (themeChanged) applyThemeAttributes(next);
  if (scaleChanged) applyFontScale(next);
  if (fontChanged) applyFontFamily(next);
  for (const listener of [...listeners]) listener();
}

/** Reads storage again and applies everything; called once at start, before the first render. */
export function initAppearance(): Appearance {
  current = appearanceFromStorage(readStoredAppearance());
  applyThemeAttributes(current);
  applyFontScale(current);
  applyFontFamily(current);
  for (const listener of [...listeners]) listener();
  return current;
}

export function getAppearance(): Appearance {
  return current;
}

export function subscribeAppearance(listener: () => void): () => void {
  const entry = () => listener();
  listeners.add(entry);
  return () => {
    listeners.delete(entry);
  };
}

/** The window's appearance; the calling component re-renders when it changes. */
export function useAppearance(): Appearance {
  return useSyncExternalStore(subscribeAppearance, getAppearance, getAppearance);
}

/** Sets the theme and resets the style to that theme's default. */
export function setTheme(theme: Theme): void {
  if (isTheme(theme)) commit(withTheme(current, theme));
}

/** Sets the style and the theme it belongs to. */
export function setThemeStyle(style: ThemeStyle): void {
  if (isThemeStyle(style)) commit(withStyle(current, style));
}

/** Switches to the other theme, in its default style. */
export function toggleTheme(): void {
  commit(withToggledTheme(current));
}

export function setFontScale(fontScale: FontScale): void {
  if (isFontScale(fontScale)) commit({ ...current, fontScale });
}

export function setFontFamily(fontFamily: FontFamily): void {
  if (isFontFamily(fontFamily)) commit({ ...current, fontFamily });
}

/** Stores the raw text; the settings field passes it trimmed once the user leaves it. */
export function setCustomFontFamily(customFontFamily: string): void {
  commit({ ...current, customFontFamily });
}
