import { act, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { deTexts } from "./de";
import { withFallback, type DeepPartial, type Dictionary } from "./dictionary";
import { en } from "./en";
import {
  detectDefault,
  getDictionary,
  getLang,
  getLangLabel,
  getSupportedLangs,
  LANG_LABELS,
  SUPPORTED_LANGS,
  setLang,
  STORAGE_KEY,
  subscribeLang,
  t,
  useLang,
  type Lang,
  type TKey,
} from "./index";

type Tree = { [key: string]: string | Tree };

function flatten(tree: unknown, prefix = ""): Map<string, string> {
  const out = new Map<string, string>();
  for (const [key, value] of Object.entries(tree as Tree)) {
    const path = prefix + key;
    if (typeof value === "string") out.set(path, value);
    else for (const [k, v] of flatten(value, path + ".")) out.set(k, v);
  }
  return out;
}

const placeholders = (text: string) => [...text.matchAll(/\{([A-Za-z0-9_]+)\}/g)].map((m) => m[1]).sort();

const english = flatten(en);
const translations = { "zh-CN": flatten(getDictionary("zh-CN")), de: flatten(getDictionary("de")) };
const keys = [...english.keys()] as TKey[];
const GERMAN_LESS = [
  "sidebarPanel.workspace",
  "sidebarPanel.noWorkspace",
  "sidebarPanel.pickWorkspace",
  "sidebarPanel.switchWorkspace",
];

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  setLang("en");
  localStorage.clear();
});

describe("dictionaries", () => {
  it("has the full key set in English", () => {
    expect(english.size).toBe(593);
  });

  it.each(["zh-CN", "de"] as const)("gives %s exactly the English key set", (lang) => {
    expect([...flatten(getDictionary(lang)).keys()].sort()).toEqual([...keys].sort());
  });

  it("leaves exactly the four workspace labels without a German text", () => {
    const translated = new Set(flatten(deTexts).keys());
    expect(keys.filter((k) => !translated.has(k)).sort()).toEqual([...GERMAN_LESS].sort());
    for (const key of GERMAN_LESS) expect(flatten(getDictionary("de")).get(key)).toBe(english.get(key));
  });

  it.each(keys)("keeps the placeholders of %s in every translation", (key) => {
    const expected = placeholders(english.get(key)!);
    for (const lang of ["zh-CN", "de"] as const) {
      expect({ lang, placeholders: placeholders(translations[lang].get(key)!) }).toEqual({
        lang,
        placeholders: expected,
      });
    }
  });

  it("keeps both code examples of the MCP format hint in every language", () => {
    for (const lang of SUPPORTED_LANGS) {
      const text = flatten(getDictionary(lang)).get("settings.mcpSpecFormat")!;
      expect(text).toContain("<code>name=command args</code>");
      expect(text).toContain("<code>name=https://host/sse</code>");
    }
  });

  it("rejects a German text for a key English does not have at compile time", () => {
    // @ts-expect-error: "nope" is not a key of the palette group
    const misspelt: DeepPartial<Dictionary> = { palette: { nope: "x" } };
    expect(withFallback(en, misspelt).palette).toEqual(en.palette);
  });

  it("falls back group by group and subgroup by subgroup, dropping unknown entries", () => {
    const base = { a: { x: "X", y: "Y", sub: { p: "P", q: "Q" } }, b: { z: "Z" } };
    const merged = withFallback(base as never, { a: { y: "y!", sub: { q: "q!" } }, c: { w: "W" } } as never);
    expect(merged).toEqual({ a: { x: "X", y: "y!", sub: { p: "P", q: "q!" } }, b: { z: "Z" } });
  });
});

describe("t", () => {
  it("rejects a misspelt key at compile time", () => {
    // @ts-expect-error: not a key of the English dictionary
    expect(t("sidebarPanel.newChatt")).toBe("sidebarPanel.newChatt");
  });

  it.each([
    ["a missing key", "app.toast.nope", "app.toast.nope"],
    ["a missing group", "nope.key", "nope.key"],
    ["a path that ends at a group", "app.toast", "app.toast"],
    ["a path through a text", "app.toast.copied.more", "app.toast.copied.more"],
    ["an inherited name", "app.toast.constructor", "app.toast.constructor"],
    ["a nested key", "settings.webSearchApiKey.brave", "Brave API key"],
  ])("returns the key itself for %s", (_case, key, expected) => {
    expect(t(key as TKey)).toBe(expected);
  });

  it.each<[string, TKey, Record<string, string | number> | undefined, string]>([
    ["fills a parameter", "sidebarPanel.messageCount", { count: 3 }, "3 messages"],
    ["writes zero as text", "contextPanel.filesCount", { count: 0 }, "0 files"],
    ["keeps placeholders without parameters", "sidebarPanel.messageCount", undefined, "{count} messages"],
    [
      "leaves a placeholder without its parameter visible",
      "sidebarPanel.importResult",
      { imported: 2, skipped: 1 },
      "Imported 2 session(s), skipped 1, failed {failed}.",
    ],
    ["ignores unused parameters", "app.toast.copied", { extra: "x" }, "Copied"],
    ["never expands braces inside a value", "app.toast.exportFailed", { error: "{error} {x}" }, "Export failed: {error} {x}"],
    ["fills repeated and adjacent placeholders", "settings.qqSummaryDetail", { appId: "A", environment: "E", access: "C" }, "A · E · C"],
    ["treats $ in a value literally", "contextPanel.openFile", { path: "$&$1" }, "Open file: $&$1"],
  ])("%s", (_case, key, params, expected) => {
    expect(t(key, params)).toBe(expected);
  });

  it("looks up in the current language with German falling back to English for its four keys", () => {
    setLang("de");
    expect(t("sidebarPanel.workspace")).toBe("Workspace");
    expect(t("sidebarPanel.recent")).toBe("Zuletzt");
    expect(t("app.toast.langSwitched", { lang: LANG_LABELS.de })).toBe("Gewechselt zu Deutsch");
    setLang("zh-CN");
    expect(t("sidebarPanel.importResult", { imported: 1, skipped: 2, failed: 3 })).toBe(
      "已导入 1 个会话，跳过 2 个，失败 3 个。",
    );
  });
});

describe("detectDefault", () => {
  it.each([
    ["zh-TW", "zh-CN"],
    ["zh", "zh-CN"],
    ["ZH-Hans-CN", "zh-CN"],
    ["de-AT", "de"],
    ["DE", "de"],
    ["ja", "en"],
    ["en-US", "en"],
    ["fr-FR", "en"],
    ["", "en"],
  ])("maps the platform language %j to %s", (tag, expected) => {
    expect(detectDefault(null, tag)).toBe(expected);
  });

  it.each([
    ["de", "zh-TW", "de"],
    ["zh-CN", "en-US", "zh-CN"],
    ["en", "de-DE", "en"],
    ["fr", "de-AT", "de"],
    ["zh", "ja", "en"],
    ["", "zh", "zh-CN"],
  ])("prefers a stored %j over the platform's %j when it is a supported code", (stored, tag, expected) => {
    expect(detectDefault(stored, tag)).toBe(expected);
  });
});

describe("language at start", () => {
  async function freshModule() {
    vi.resetModules();
    return import("./index");
  }

  it("starts in the remembered language and marks the document", async () => {
    setLang("de");
    const mod = await freshModule();
    expect(mod.getLang()).toBe("de");
    expect(document.documentElement.lang).toBe("de");
  });

  it("starts in the platform language when storage cannot be read", async () => {
    vi.stubGlobal("localStorage", {
      getItem: () => {
        throw new Error("denied");
      },
    });
    vi.spyOn(navigator, "language", "get").mockReturnValue("zh-TW");
    const mod = await freshModule();
    expect(mod.getLang()).toBe("zh-CN");
  });
});

describe("setLang", () => {
  it("switches, remembers, marks the document and tells listeners in order", () => {
    const calls: string[] = [];
    const offA = subscribeLang(() => calls.push(`a:${getLang()}`));
    const offB = subscribeLang(() => calls.push(`b:${getLang()}`));
    setLang("zh-CN");
    offA();
    setLang("de");
    offB();
    setLang("en");
    expect(calls).toEqual(["a:zh-CN", "b:zh-CN", "b:de"]);
    expect(localStorage.getItem(STORAGE_KEY)).toBe("en");
    expect(document.documentElement.lang).toBe("en");
  });

  it.each<[string, unknown]>([
    ["the current language", "en"],
    ["an unsupported language", "fr"],
  ])("ignores %s: no listener, no write", (_case, lang) => {
    const listener = vi.fn();
    const off = subscribeLang(listener);
    setLang(lang as Lang);
    off();
    expect(listener).not.toHaveBeenCalled();
    expect(localStorage.getItem(STORAGE_KEY)).toBeNull();
    expect(getLang()).toBe("en");
  });

  it("still switches for this run when storage cannot be written", () => {
    vi.stubGlobal("localStorage", {
      getItem: () => null,
      setItem: () => {
        throw new Error("quota");
      },
      clear: () => {},
    });
    setLang("de");
    expect(getLang()).toBe("de");
    expect(t("app.toast.copied")).toBe("Kopiert");
  });

  it("lists the languages in order with their own names", () => {
    expect(getSupportedLangs()).toEqual(["en", "zh-CN", "de"]);
    expect(getSupportedLangs().map(getLangLabel)).toEqual(["English", "简体中文", "Deutsch"]);
  });
});

describe("useLang", () => {
  function Label() {
    useLang();
    return <span>{t("sidebarPanel.recent")}</span>;
  }

  it("redraws a view at once after a switch", () => {
    render(<Label />);
    expect(screen.getByText("Recent")).toBeTruthy();
    act(() => setLang("zh-CN"));
    expect(screen.getByText("最近")).toBeTruthy();
    act(() => setLang("de"));
    expect(screen.getByText("Zuletzt")).toBeTruthy();
  });
});
