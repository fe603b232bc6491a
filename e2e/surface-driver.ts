// Opening and closing the window's surfaces the way a person does (the
// buttons, keys and menus of the app itself), shared by the tests that look
// at each of them in turn: the window size, the style and the language too.
import { By, Key } from "selenium-webdriver";
import { blurAll, press as pressKeys } from "./keys";
import { hostInvoke, waitFor, type App } from "./support";
import { settleLayout } from "./support/layout-check";
import { composer, VISIBLE_TAB } from "./thread-driver";

export const LANGUAGES = ["en", "zh-CN", "de"] as const;
export type Language = (typeof LANGUAGES)[number];

export const STYLE_BUTTON = `${VISIBLE_TAB} [data-testid="sb-style"]`;
const SETTINGS = `${VISIBLE_TAB} [data-testid="settings-dialog"]`;
export const SETTINGS_PAGES = ["general", "models", "mcp", "skills", "memory", "rules", "billing", "shortcuts"] as const;

async function present(app: App, selector: string): Promise<boolean> {
  return (await app.driver.findElements(By.css(selector))).length > 0;
}

export async function waitPresent(app: App, selector: string, what = selector): Promise<void> {
  await waitFor(() => present(app, selector), { what });
}

export async function waitGone(app: App, selector: string, what = selector): Promise<void> {
  await waitFor(async () => !(await present(app, selector)), { what: `${what} to close` });
}

/** Clicks the first element matching `selector` once there is one. */
export async function click(app: App, selector: string): Promise<void> {
  await waitPresent(app, selector);
  await app.driver.findElement(By.css(selector)).click();
}

/**
 * Presses a control from the page itself, wherever it lies: on the smallest
 * window a list's entry may be scrolled out of view, which is the layout
 * check's to judge, not the reason to stop.
 */
export async function press(app: App, selector: string): Promise<void> {
  await waitPresent(app, selector);
  await app.driver.executeScript("document.querySelector(arguments[0]).click()", selector);
}

/**
 * Gives the window this inner size (the window manager may keep it from
 * going below the app's minimum) and waits until the page has it.
 */
export async function windowSize(app: App, width: number, height: number): Promise<void> {
  if (await hostInvoke<boolean>(app.driver, "window.isMaximized")) {
    await hostInvoke(app.driver, "window.unmaximize");
    await waitFor(async () => (await hostInvoke(app.driver, "window.isMaximized")) === false, { what: "the window restored" });
  }
  await app.driver.manage().window().setRect({ width, height });
  await waitFor(
    async () => {
      const [w, h] = await app.driver.executeScript<[number, number]>("return [window.innerWidth, window.innerHeight]");
      return Math.abs(w - width) <= 2 && Math.abs(h - height) <= 2;
    },
    { what: `a window of ${width} × ${height}` },
  );
  // The side columns fold or unfold a moment after the size changes.
  await settleLayout(app.driver, "body", { boxesStill: true });
}

/** The style, picked in the status bar's style menu. */
export async function chooseStyle(app: App, style: string): Promise<void> {
  if ((await app.driver.executeScript("return document.documentElement.dataset.themeStyle")) === style) return;
  await click(app, STYLE_BUTTON);
  await click(app, `${VISIBLE_TAB} [data-testid="style-picker"] [data-style="${style}"]`);
  await waitFor(async () => (await app.driver.executeScript("return document.documentElement.dataset.themeStyle")) === style, {
    what: `the ${style} style`,
  });
  await closeWith(app, `${VISIBLE_TAB} [data-testid="style-picker"]`, STYLE_BUTTON);
}

/** The interface language, picked on the settings' General page; the dialog is closed again. */
export async function chooseLanguage(app: App, lang: Language): Promise<void> {
  if ((await app.driver.executeScript("return document.documentElement.lang")) === lang) return;
  await openSettings(app);
  await click(app, `${SETTINGS} [data-testid="settings-language"] [data-value="${lang}"]`);
  await waitFor(async () => (await app.driver.executeScript("return document.documentElement.lang")) === lang, {
    what: `the ${lang} texts`,
  });
  await closeWith(app, SETTINGS);
}

/**
 * Closes what `selector` shows: with Escape from wherever the focus is (or in
 * the field `keysTo`), or with a click on `toggle` for the menus whose own
 * button closes them.
 */
export async function closeWith(app: App, selector: string, toggle?: string, keysTo?: string): Promise<void> {
  if (!(await present(app, selector))) return;
  if (toggle) await click(app, toggle);
  else if (keysTo) await app.driver.findElement(By.css(keysTo)).sendKeys(Key.ESCAPE);
  else await app.driver.switchTo().activeElement().sendKeys(Key.ESCAPE);
  await waitGone(app, selector);
}

export async function openSettings(app: App, page: (typeof SETTINGS_PAGES)[number] = "general"): Promise<string> {
  if (!(await present(app, SETTINGS))) {
    await (await composer(app)).sendKeys(Key.chord(Key.CONTROL, ","));
    await waitPresent(app, SETTINGS, "the settings dialog");
  }
  await press(app, `${SETTINGS} .settings-nav [data-page="${page}"]`);
  await waitPresent(app, `${SETTINGS}[data-page="${page}"]`, `the settings' ${page} page`);
  return SETTINGS;
}

export async function openPalette(app: App): Promise<string> {
  const palette = `${VISIBLE_TAB} [data-testid="palette"]`;
  await blurAll(app);
  await pressKeys(app, "ctrl+k");
  await waitPresent(app, palette, "the palette");
  return palette;
}

export async function openTitleMenu(app: App): Promise<string> {
  const menu = `${VISIBLE_TAB} .titlebar-menu`;
  await click(app, `${VISIBLE_TAB} .titlebar button[aria-label="More"], ${VISIBLE_TAB} .titlebar-menu-wrap > button`);
  await waitPresent(app, menu, "the title bar's menu");
  return menu;
}

/** About, from its row in the palette. */
export async function openAbout(app: App): Promise<string> {
  const palette = await openPalette(app);
  await press(app, `${palette} [role=option][data-command="about"]`);
  await waitPresent(app, ".about-box", "About");
  return ".about-box";
}

/** The composer's slash or @ popup, opened by typing its token. */
export async function openComposerPopup(app: App, kind: "slash" | "at"): Promise<string> {
  const popup = `${VISIBLE_TAB} [data-testid="composer-popup-${kind}"]`;
  const field = await composer(app);
  await field.click();
  await field.sendKeys(kind === "slash" ? "/" : "@");
  await waitPresent(app, kind === "slash" ? popup : `${popup} [role=option]`, `the ${kind} popup`);
  return popup;
}

/** Closes a composer popup and empties the draft it was typed into. */
export async function closeComposerPopup(app: App, popup: string): Promise<void> {
  const field = await composer(app);
  await field.sendKeys(Key.ESCAPE);
  await waitGone(app, popup);
  await field.sendKeys(Key.chord(Key.CONTROL, "a"));
  await field.sendKeys(Key.BACK_SPACE);
}

export async function openModelMenu(app: App): Promise<string> {
  const menu = `${VISIBLE_TAB} [data-testid="model-menu"]`;
  await click(app, `${VISIBLE_TAB} [data-testid="model-pill"]`);
  await waitPresent(app, menu, "the model menu");
  return menu;
}

export async function openJobsPopover(app: App): Promise<string> {
  const pop = `${VISIBLE_TAB} [data-testid="jobs-pop"]`;
  await click(app, `${VISIBLE_TAB} [data-testid="sb-jobs"]`);
  await waitPresent(app, pop, "the jobs popover");
  return pop;
}

export async function openStylePicker(app: App): Promise<string> {
  const picker = `${VISIBLE_TAB} [data-testid="style-picker"]`;
  await click(app, STYLE_BUTTON);
  await waitPresent(app, picker, "the style menu");
  return picker;
}

export async function openImportPopover(app: App): Promise<string> {
  const pop = '[data-testid="import-popover"]';
  await click(app, `${VISIBLE_TAB} [data-testid="sidebar-import"]`);
  await waitPresent(app, pop, "the import popover");
  return pop;
}

export async function openWorkdirSwitcher(app: App): Promise<string> {
  const pop = '[data-testid="workdir-pop"]';
  await click(app, `${VISIBLE_TAB} [data-testid="sidebar-workspace"]`);
  await waitPresent(app, pop, "the workspace switcher");
  return pop;
}

/** Whether the tab shows its sidebar or context panel (the layout folds them on narrow windows). */
export async function panelShown(app: App, panel: "sidebar" | "context"): Promise<boolean> {
  const attr = panel === "sidebar" ? "sidebarCollapsed" : "contextCollapsed";
  return (await app.driver.executeScript<string>(
    "return document.querySelector(arguments[0]).dataset[arguments[1]]",
    VISIBLE_TAB,
    attr,
  )) !== "1";
}

/** Shows or hides a side panel with its title bar toggle. */
export async function togglePanel(app: App, panel: "sidebar" | "context", show: boolean): Promise<void> {
  if ((await panelShown(app, panel)) === show) return;
  const index = panel === "sidebar" ? 0 : 1;
  const toggles = await app.driver.findElements(By.css(`${VISIBLE_TAB} .titlebar [aria-pressed]`));
  await toggles[index].click();
  await waitFor(async () => (await panelShown(app, panel)) === show, { what: `the ${panel} ${show ? "shown" : "hidden"}` });
}

export async function chooseContextTab(app: App, tab: string): Promise<void> {
  await press(app, `${VISIBLE_TAB} [data-testid="context-panel"] .ctx-tab[data-tab="${tab}"]`);
  await waitPresent(app, `${VISIBLE_TAB} .ctx-tab[data-tab="${tab}"][aria-selected="true"]`, `the ${tab} tab`);
}
