// Interface texts by dotted key in the current language, with {name} placeholders.
//
//   const lang = useLang();               // in a component: re-render when the language changes
//   t("app.toast.copied");                // "Copied"
//   t("sidebarPanel.messageCount", { count: 3 });
//   setLang("de");                        // applies at once, remembered across restarts
import { useSyncExternalStore } from "react";
import { de } from "./de";
import type { Dictionary, TKey } from "./dictionary";
import { en } from "./en";
import { zhCN } from "./zh-CN";

export type { Dictionary, TKey } from "./dictionary";

export type Lang = "en" | "zh-CN" | "de";
export type TParams = Readonly<Record<string, string | number>>;

export const SUPPORTED_LANGS: readonly Lang[] = ["en", "zh-CN", "de"];
export const LANG_LABELS: Readonly<Record<Lang, string>> = {
  en: "English",
  "zh-CN": "简体中文",
  de: "Deutsch",
};
export const STORAGE_KEY = "veldrane.lang";

const DICTIONARIES: Readonly<Record<Lang, Dictionary>> = { en, "zh-CN": zhCN, de };

export function isLang(value: unknown): value is Lang {
  return typeof value === "string" && (SUPPORTED_LANGS as readonly string[]).includes(value);
}

function readStoredLang(): string | null {
  try {
    return localStorage.getItem(STORAGE_KEY);
  } catch {
    return null;
  }
}

function platformLanguage(): string {
  try {
    return navigator.language ?? "";
  } catch {
    return "";
  }
}

/** The language to start in: the remembered one, else the platform's, else English. */
export function detectDefault(
  stored: string | null = readStoredLang(),
  platformTag: string = platformLanguage(),
): Lang {
  if (isLang(stored)) return stored;
  const tag = platformTag.toLowerCase();
  if (tag.startsWith("zh")) return "zh-CN";
  if (tag.startsWith("de")) return "de";
  return "en";
}

function markDocument(lang: Lang): void {
  try {
    document.documentElement.lang = lang;
  } catch {
    // No document (a worker or a test without one): nothing to mark.
  }
}

let current: Lang = detectDefault();
markDocument(current);
const listeners = new Set<() => void>();

export function getLang(): Lang {
  return current;
}

export function getSupportedLangs(): readonly Lang[] {
  return SUPPORTED_LANGS;
}

export function getLangLabel(lang: Lang): string {
  return LANG_LABELS[lang];
}

/** Switches the whole window to `lang` and tells every listener; unknown or current languages do nothing. */
export function setLang(lang: Lang): void {
  if (!isLang(lang) || lang === current) return;
  current = lang;
  try {
    localStorage.setItem(STORAGE_KEY, lang);
  } catch {
    // Storage full or blocked: the switch still holds for this run.
  }
  markDocument(lang);
  for (const listener of [...listeners]) listener();
}

/** Calls `listener` after every language switch, in order of registration, until the returned function is called. */
export function subscribeLang(listener: () => void): () => void {
  // A wrapper makes each registration distinct, so registering one function twice needs two unsubscribes.
  const entry = () => listener();
  listeners.add(entry);
  return () => {
    listeners.delete(entry);
  };
}

/** The current language; the calling component re-renders after each switch. */
export function useLang(): Lang {
  return useSyncExternalStore(subscribeLang, getLang, getLang);
}

const PLACEHOLDER = /\{([A-Za-z0-9_]+)\}/g;

/** Fills each {name} that `params` names; other placeholders stay as written, braces included. */
export function fillPlaceholders(text: string, params: TParams): string {
  // One pass over the template, so braces inside a value are never expanded.
  return text.replace(PLACEHOLDER, (whole, name: string) =>
    Object.hasOwn(params, name) ? String(params[name]) : whole,
  );
}

/** The text of `key` in `lang`, or the key itself when the dictionary has no text there. */
export function lookup(lang: Lang, key: string): string {
  let node: unknown = DICTIONARIES[lang];
  for (const part of key.split(".")) {
    if (typeof node !== "object" || node === null || !Object.hasOwn(node, part)) return key;
    node = (node as Record<string, unknown>)[part];
  }
  return typeof node === "string" ? node : key;
}

/** The text of `key` in the current language, with `params` filled in. */
export function t(key: TKey, params?: TParams): string {
  const text = lookup(current, key);
  return params ? fillPlaceholders(text, params) : text;
}

/** The dictionary of a language, for tests and tools that walk every key. */
export function getDictionary(lang: Lang): Dictionary {
  return DICTIONARIES[lang];
}
