import { readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { detectPlatform } from "./platform";
import {
  appearanceFromStorage,
  FONT_FAMILY_STACK,
  fontStack,
  isFontFamily,
  isFontScale,
  isTheme,
  isThemeStyle,
  THEME_STYLES,
  themeFromStorage,
  withStyle,
  withTheme,
  withToggledTheme,
  type Appearance,
} from "./theme";

const root = document.documentElement;
// Read from disk: the page's style sheets and public files are not modules the test runner loads.
const here = dirname(fileURLToPath(import.meta.url));
const bootScript = readFileSync(join(here, "../../public/theme-boot.js"), "utf8");
const tokensCss = readFileSync(join(here, "tokens.css"), "utf8");

function resetDocument() {
  for (const name of ["data-theme", "data-theme-style", "data-platform", "style"]) root.removeAttribute(name);
}

beforeEach(() => {
  localStorage.clear();
  resetDocument();
});

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

const stored = (entries: Record<string, string>) => {
  for (const [k, v] of Object.entries(entries)) localStorage.setItem(`veldrane.${k}`, v);
};

async function freshTheme() {
  vi.resetModules();
  return import("./theme");
}

describe("identifiers", () => {
  it.each<[string, (v: unknown) => boolean, unknown[], unknown[]]>([
    ["isTheme", isTheme, ["dark", "light"], ["Dark", "", null, 1, "graphite"]],
    ["isThemeStyle", isThemeStyle, ["graphite", "sandstone", "porcelain", "midnight"], ["dark", "toString", null]],
    ["isFontScale", isFontScale, ["small", "medium", "large"], ["huge", "Medium", undefined]],
    ["isFontFamily", isFontFamily, ["sans", "system", "serif", "custom"], ["mono", "", {}]],
  ])("%s accepts exactly its identifiers", (_name, check, valid, invalid) => {
    for (const v of valid) expect(check(v)).toBe(true);
    for (const v of invalid) expect(check(v)).toBe(false);
  });
});

describe("theme and style at start", () => {
  it.each<[string | null, string | null, { theme: string; style: string } | null]>([
    ["light", "midnight", { theme: "dark", style: "midnight" }],
    ["light", null, { theme: "light", style: "sandstone" }],
    ["dark", null, { theme: "dark", style: "graphite" }],
    [null, "porcelain", { theme: "light", style: "porcelain" }],
    ["light", "bogus", { theme: "light", style: "sandstone" }],
    ["blue", "bogus", null],
    [null, null, null],
  ])("theme %j with style %j gives %j", (theme, style, expected) => {
    expect(themeFromStorage(theme, style)).toEqual(expected);
  });

  it("starts dark in graphite with medium sans when nothing valid is stored", () => {
    expect(
      appearanceFromStorage({ theme: "x", style: null, fontScale: "huge", fontFamily: "mono", customFontFamily: null }),
    ).toEqual({ theme: "dark", style: "graphite", fontScale: "medium", fontFamily: "sans", customFontFamily: "" });
  });
});

describe("theme transitions", () => {
  const start: Appearance = { theme: "light", style: "porcelain", fontScale: "medium", fontFamily: "sans", customFontFamily: "" };

  it("moves porcelain to graphite on dark, then to sandstone (not porcelain) on toggle", () => {
    const dark = withTheme(start, "dark");
    expect([dark.theme, dark.style]).toEqual(["dark", "graphite"]);
    const back = withToggledTheme(dark);
    expect([back.theme, back.style]).toEqual(["light", "sandstone"]);
  });

  it.each(THEME_STYLES)("choosing %s brings the theme it belongs to", (style) => {
    const next = withStyle(start, style);
    expect(next.style).toBe(style);
    expect(next.theme).toBe(style === "graphite" || style === "midnight" ? "dark" : "light");
  });
});

describe("fontStack", () => {
  it.each<[Parameters<typeof fontStack>[0], string, string]>([
    ["sans", "", '"Geist", system-ui, sans-serif'],
    ["system", "Ignored", '-apple-system, system-ui, "Segoe UI", Roboto, sans-serif'],
    ["serif", "", 'Georgia, "Times New Roman", serif'],
    ["custom", "  ", FONT_FAMILY_STACK.sans],
    ["custom", "", FONT_FAMILY_STACK.sans],
    ["custom", '  "PingFang SC", sans-serif ', '"PingFang SC", sans-serif'],
  ])("%s with custom text %j uses %j", (family, custom, expected) => {
    expect(fontStack(family, custom)).toBe(expected);
  });
});

describe("applying and remembering", () => {
  it("applies the stored appearance at start: style wins over theme, zoom and font stack", async () => {
    stored({ theme: "light", themeStyle: "midnight", fontScale: "large", fontFamily: "serif" });
    const theme = await freshTheme();
    theme.initAppearance();
    expect([root.dataset.theme, root.dataset.themeStyle]).toEqual(["dark", "midnight"]);
    expect(root.style.getPropertyValue("zoom")).toBe("1.125");
    expect(root.style.getPropertyValue("--font-sans")).toBe(FONT_FAMILY_STACK.serif);
    expect(localStorage.getItem("veldrane.theme")).toBe("dark");
  });

  it("writes every change back so that the next start finds it", async () => {
    let theme = await freshTheme();
    theme.initAppearance();
    theme.setThemeStyle("porcelain");
    theme.setFontScale("small");
    theme.setFontFamily("custom");
    theme.setCustomFontFamily("Fira Sans, sans-serif");
    expect([root.dataset.theme, root.dataset.themeStyle]).toEqual(["light", "porcelain"]);
    expect(root.style.getPropertyValue("zoom")).toBe("0.875");
    expect(root.style.getPropertyValue("--font-sans")).toBe("Fira Sans, sans-serif");

    resetDocument();
    theme = await freshTheme();
    expect(theme.initAppearance()).toEqual({
      theme: "light",
      style: "porcelain",
      fontScale: "small",
      fontFamily: "custom",
      customFontFamily: "Fira Sans, sans-serif",
    });
  });

  it("keeps the raw custom text while typing and falls back to sans while it is blank", async () => {
    const theme = await freshTheme();
    theme.initAppearance();
    theme.setFontFamily("custom");
    theme.setCustomFontFamily("  ");
    expect(localStorage.getItem("veldrane.customFontFamily")).toBe("  ");
    expect(root.style.getPropertyValue("--font-sans")).toBe(FONT_FAMILY_STACK.sans);
    theme.setCustomFontFamily("  ".trim());
    expect(localStorage.getItem("veldrane.customFontFamily")).toBe("");
  });

  it("tells subscribers about real changes only", async () => {
    const theme = await freshTheme();
    theme.initAppearance();
    const listener = vi.fn();
    const off = theme.subscribeAppearance(listener);
    theme.setTheme("dark"); // already dark in graphite
    theme.setFontScale("medium");
    expect(listener).not.toHaveBeenCalled();
    theme.toggleTheme();
    expect(listener).toHaveBeenCalledTimes(1);
    expect(theme.getAppearance().style).toBe("sandstone");
    off();
    theme.toggleTheme();
    expect(listener).toHaveBeenCalledTimes(1);
  });

  it("ignores storage that cannot be read or written", async () => {
    vi.stubGlobal("localStorage", {
      getItem: () => {
        throw new Error("denied");
      },
      setItem: () => {
        throw new Error("quota");
      },
    });
    const theme = await freshTheme();
    expect(theme.initAppearance()).toMatchObject({ theme: "dark", style: "graphite", fontScale: "medium" });
    theme.setThemeStyle("sandstone");
    expect([root.dataset.theme, root.dataset.themeStyle]).toEqual(["light", "sandstone"]);
  });
});

describe("the first-paint script", () => {
  const run = () => new Function(bootScript)();

  it.each<[string | null, string | null]>([
    ["light", "midnight"],
    ["light", null],
    [null, "porcelain"],
    ["dark", "toString"],
    ["__proto__", null],
    [null, null],
  ])("sets what the page will start with for theme %j and style %j", (theme, style) => {
    if (theme !== null) localStorage.setItem("veldrane.theme", theme);
    if (style !== null) localStorage.setItem("veldrane.themeStyle", style);
    run();
    const expected = themeFromStorage(theme, style);
    expect(root.getAttribute("data-theme")).toBe(expected?.theme ?? null);
    expect(root.getAttribute("data-theme-style")).toBe(expected?.style ?? null);
  });

  it.each(["Macintosh; Intel Mac OS X", "Windows NT 10.0", "X11; Linux"])("marks the platform for %j", (ua) => {
    vi.spyOn(navigator, "userAgent", "get").mockReturnValue(ua);
    run();
    expect(root.dataset.platform).toBe(detectPlatform(ua));
  });

  it("survives unreadable storage", () => {
    vi.stubGlobal("localStorage", {
      getItem: () => {
        throw new Error("denied");
      },
    });
    expect(run).not.toThrow();
    expect(root.hasAttribute("data-theme")).toBe(false);
  });
});

describe("colour tokens", () => {
  const css = tokensCss;
  const block = (selector: string) => {
    const start = css.indexOf(selector);
    return css.slice(css.indexOf("{", start) + 1, css.indexOf("}", start));
  };
  const names = (body: string) => [...body.matchAll(/(--[a-z0-9-]+):/g)].map((m) => m[1]).sort();

  it("defines every colour token in each of the four styles", () => {
    const graphite = names(block('[data-theme-style="graphite"]'));
    expect(graphite).toHaveLength(26);
    for (const style of ["sandstone", "porcelain", "midnight"]) {
      expect(names(block(`[data-theme-style="${style}"]`))).toEqual(graphite);
    }
  });
});
