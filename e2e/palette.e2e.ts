// The keyboard in the real app: the command palette opened with Ctrl+K,
// filtering as typed and running commands with Enter; the root's tab keys on
// the real tab list; the page's guards (no context menu, no reload) and the
// order of Escape: the open surface first, then the running turn.
import { By } from "selenium-webdriver";
import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { SessionStore } from "../agent-sim/src/session-store";
import { blurAll, press, visible, visibleCount } from "./keys";
import { screenshotDisplay, waitFor, type App } from "./support";
import { appPopups, realKey, realRightClick } from "./support/popups";
import { composer, count, launchOnWorkspace, paintedScreenshot, send, settledAnswer, VISIBLE_TAB } from "./thread-driver";

const SAVED_TITLE = "Port the lexer to Rust";

let app: App;

beforeAll(async () => {
  ({ app } = await launchOnWorkspace({}, (home, workspace) => {
    // A session saved earlier in this workspace, for the palette to open.
    new SessionStore(home.sim).createWith(workspace, "desktop-202501020304", [
      { kind: "meta", version: 1, workspace, createdAt: "2025-01-02T03:04:00Z", title: SAVED_TITLE },
      { kind: "user", text: "How would the lexer look in Rust?" },
      { kind: "assistant", turn: 1, segments: [{ kind: "text", text: "Start with the token enum." }] },
    ]);
  }));
}, 120_000);

afterAll(async () => {
  await app?.close();
});

const paletteOpen = async () => (await visibleCount(app, '[data-testid="palette"]')) === 1;
const rowLabels = () =>
  app.driver.executeScript<string[]>(
    "return [...document.querySelectorAll(arguments[0] + ' [role=option] .palette-row-label')].map((el) => el.textContent)",
    VISIBLE_TAB,
  );
const tabIds = () =>
  app.driver.executeScript<string[]>(
    "return [...document.querySelectorAll(arguments[0] + ' .tabbar-tabs [role=tab]')].map((el) => el.dataset.tabId)",
    VISIBLE_TAB,
  );
const focusedTabId = () =>
  app.driver.executeScript<string>(
    "return document.querySelector(arguments[0] + ' .tabbar-tabs [role=tab][aria-selected=true]').dataset.tabId",
    VISIBLE_TAB,
  );
const running = async () => (await count(app, '[data-testid="running-pill"]')) > 0;

/** Leftovers of an earlier attempt (an open palette, extra tabs) are put away first. */
async function backToOneTab(): Promise<void> {
  if (await paletteOpen()) await press(app, "Escape");
  await waitFor(async () => !(await paletteOpen()), { what: "the palette to be closed" });
  for (let n = (await tabIds()).length; n > 1; n--) {
    await press(app, "ctrl+w");
    await waitFor(async () => (await tabIds()).length === n - 1, { timeoutMs: 20_000, what: "an extra tab to close" });
  }
}

async function ensureConversation(): Promise<void> {
  if ((await count(app, '[data-testid="message"]')) > 0) return;
  await send(app, "hello");
  await settledAnswer(app, "the answer to hello");
}

const paletteCount = () =>
  app.driver.executeScript<string>("return document.querySelector(arguments[0] + ' [data-testid=palette-count]').textContent", VISIBLE_TAB);

beforeEach(backToOneTab, 60_000);

/** Opens the palette with the keys, types `query` into it (as keys) and waits for the rows to follow. */
async function openAndType(query: string, expectRows: (labels: string[]) => boolean): Promise<void> {
  await press(app, "ctrl+k");
  await waitFor(paletteOpen, { what: "the palette to open" });
  const input = await visible(app, '[data-testid="palette-input"]');
  await waitFor(async () => (await app.driver.switchTo().activeElement().getAttribute("data-testid")) === "palette-input", {
    what: "the palette's query field to take the focus",
  });
  await input.sendKeys(query);
  await waitFor(async () => expectRows(await rowLabels()), { what: `the palette's rows for "${query}"` });
}

describe("command palette", () => {
  it("opens with Ctrl+K on the main actions, filters as typed, and Escape closes it", async () => {
    await blurAll(app);
    await press(app, "ctrl+k");
    await waitFor(paletteOpen, { what: "the palette to open" });
    expect(await rowLabels()).toEqual(["New chat", "New tab", "Focus composer", "Switch workspace…", "Settings", "About Veldrane"]);
    expect(await paletteCount()).toBe("6 items");
    await paintedScreenshot(app, "palette-open");
    const input = await visible(app, '[data-testid="palette-input"]');
    await input.sendKeys("fresh");
    await waitFor(async () => JSON.stringify(await rowLabels()) === '["New chat"]', { what: "'fresh' to leave New chat" });
    await press(app, "Escape");
    await waitFor(async () => !(await paletteOpen()), { what: "Escape to close the palette" });
  });

  it("runs New tab with Enter: the agent opens a real tab", async () => {
    const before = (await tabIds()).length;
    await openAndType("new tab", (labels) => labels.length === 1 && labels[0] === "New tab");
    await press(app, "Enter");
    await waitFor(async () => (await tabIds()).length === before + 1, { timeoutMs: 20_000, what: "a new tab" });
    expect(await paletteOpen()).toBe(false);
    // Back to one tab for the tests below.
    await press(app, "ctrl+w");
    await waitFor(async () => (await tabIds()).length === before, { timeoutMs: 20_000, what: "the new tab to close" });
  });

  it("switches the theme style", async () => {
    await openAndType("midnight", (labels) => labels.includes("Theme: Midnight"));
    await press(app, "Enter");
    const style = () => app.driver.executeScript<string>("return document.documentElement.dataset.themeStyle");
    await waitFor(async () => (await style()) === "midnight", { what: "the midnight style" });
    await paintedScreenshot(app, "palette-theme-midnight");
    await openAndType("graphite", (labels) => labels.includes("Theme: Graphite"));
    await press(app, "Enter");
    await waitFor(async () => (await style()) === "graphite", { what: "the graphite style again" });
  });

  it("opens a saved session the agent listed", async () => {
    await openAndType("lexer", (labels) => labels.includes(SAVED_TITLE));
    await press(app, "Enter");
    await waitFor(
      async () =>
        (await app.driver.executeScript<string>(
          "return [...document.querySelectorAll(arguments[0] + ' [data-testid=message]')].map((el) => el.textContent).join(' ')",
          VISIBLE_TAB,
        )).includes("Start with the token enum."),
      { timeoutMs: 15_000, what: "the saved session's conversation" },
    );
  });
});

describe("root key bindings", () => {
  it("Ctrl+T, Ctrl+Tab, Ctrl+Shift+Tab and Ctrl+W act on the real tab list, from the page and from the composer", async () => {
    await blurAll(app);
    const [first] = await tabIds();
    await press(app, "ctrl+t");
    await waitFor(async () => (await tabIds()).length === 2, { timeoutMs: 20_000, what: "Ctrl+T to open a tab" });
    const second = (await tabIds()).find((id) => id !== first)!;
    await waitFor(async () => (await focusedTabId()) === second, { what: "the new tab to take the focus" });

    await press(app, "ctrl+Tab");
    await waitFor(async () => (await focusedTabId()) === first, { what: "Ctrl+Tab to wrap to the first tab" });
    // From inside the composer's text area too: the root's keys act wherever the focus is.
    await (await composer(app)).click();
    await press(app, "ctrl+shift+Tab");
    await waitFor(async () => (await focusedTabId()) === second, { what: "Ctrl+Shift+Tab to go back" });

    await press(app, "ctrl+w");
    await waitFor(async () => JSON.stringify(await tabIds()) === JSON.stringify([first]), {
      timeoutMs: 20_000,
      what: "Ctrl+W to close the focused tab",
    });
    // The last tab stays.
    await press(app, "ctrl+w");
    await new Promise((r) => setTimeout(r, 500));
    expect(await tabIds()).toEqual([first]);
  });

  it.each([
    ["ctrl+b", "data-sidebar-collapsed"],
    ["ctrl+alt+b", "data-context-collapsed"],
  ])("%s shows and hides its panel", async (chord, attribute) => {
    await blurAll(app);
    const flag = async () => (await app.driver.findElement(By.css(VISIBLE_TAB)).getAttribute(attribute)) as string;
    const before = await flag();
    await press(app, chord);
    await waitFor(async () => (await flag()) !== before, { what: `${chord} to toggle ${attribute}` });
    await press(app, chord);
    await waitFor(async () => (await flag()) === before, { what: `${chord} to toggle ${attribute} back` });
  });
});

describe("Escape", () => {
  it("closes the palette first, and then stops the running turn", async () => {
    await send(app, "run_command echo waiting-for-approval");
    // The turn waits for the shell approval: the tab is busy until it is answered or stopped.
    await waitFor(running, { timeoutMs: 15_000, what: "the turn to run" });
    await blurAll(app);
    await press(app, "ctrl+k");
    await waitFor(paletteOpen, { what: "the palette to open" });
    await waitFor(async () => (await app.driver.switchTo().activeElement().getAttribute("data-testid")) === "palette-input", {
      what: "the palette's query field to take the focus",
    });
    await press(app, "Escape");
    await waitFor(async () => !(await paletteOpen()), { what: "Escape to close the palette" });
    await new Promise((r) => setTimeout(r, 500));
    expect(await running()).toBe(true);

    await press(app, "Escape");
    await waitFor(async () => !(await running()), { timeoutMs: 15_000, what: "the second Escape to stop the turn" });
    await settledAnswer(app, "the stopped turn to settle");
  });
});

describe("the page's guards", () => {
  /** Right-clicks (for real) an empty spot of the thread; answers the popups that showed. */
  async function rightClickThread(name: string) {
    await blurAll(app);
    const rect = await (await visible(app, '[data-testid="thread-scroller"]')).getRect();
    const win = await app.driver.manage().window().getRect();
    const mainSize = `${win.width}x${win.height}`;
    expect(appPopups(mainSize)).toEqual([]);
    realRightClick(win.x + rect.x + 40, win.y + rect.y + 40);
    await new Promise((r) => setTimeout(r, 700));
    const popups = appPopups(mainSize);
    // The display, toolkit menus included, and the page as the web view draws it.
    screenshotDisplay(`${name}-display`);
    await paintedScreenshot(app, `${name}-page`);
    if (popups.length > 0) realKey("Escape");
    return popups;
  }

  it("a real right click shows no menu", async () => {
    expect(await rightClickThread("right-click")).toEqual([]);
  });

  it("F5 and Ctrl+R are swallowed: the page and its conversation stay", async () => {
    await ensureConversation();
    await blurAll(app);
    const messages = await count(app, '[data-testid="message"]');
    await app.driver.executeScript(`
      window.__e2eProbe = "still here";
      window.__e2eReloadKeys = [];
      window.addEventListener("keydown", (e) => {
        if (e.key === "F5" || e.key.toLowerCase() === "r") window.__e2eReloadKeys.push(e.defaultPrevented);
      });`);
    for (const chord of ["F5", "ctrl+r", "ctrl+shift+R"]) await press(app, chord);
    // Real keys too, the way the keyboard delivers them to the window.
    for (const key of ["F5", "ctrl+r"]) realKey(key);
    // A reload would have taken a moment to drop the probe; give it one.
    await new Promise((r) => setTimeout(r, 1500));
    expect(await app.driver.executeScript("return window.__e2eProbe")).toBe("still here");
    expect(await app.driver.executeScript("return window.__e2eReloadKeys")).toEqual([true, true, true, true, true]);
    expect(await count(app, '[data-testid="message"]')).toBe(messages);
  });

  // Last: once the toolkit has been asked for a menu, WebKit's automation drops the Escape key
  // presses it simulates afterwards (real ones still arrive), so no test after this one uses them.
  it("the host shows none either when the page lets the event through", async () => {
    // Neuter the page's own guard: its preventDefault does nothing for this event.
    await app.driver.executeScript(`
      const original = Event.prototype.preventDefault;
      window.__e2eRestore = () => { Event.prototype.preventDefault = original; };
      Event.prototype.preventDefault = function () { if (this.type !== "contextmenu") original.call(this); };
      window.__e2eContextMenus = [];
      window.addEventListener("contextmenu", (e) => window.__e2eContextMenus.push(e.defaultPrevented));`);
    try {
      expect(await rightClickThread("right-click-host")).toEqual([]);
      // The event did reach the toolkit unprevented.
      expect(await app.driver.executeScript("return window.__e2eContextMenus")).toEqual([false]);
    } finally {
      await app.driver.executeScript("window.__e2eRestore()");
    }
  });
});
