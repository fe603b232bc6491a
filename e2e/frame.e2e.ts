// The window frame the page draws, in the real app under a real window
// manager: the splash, the window buttons and the brand acting on the real
// window, tabs opened and closed through the agent, and closing the window
// ending the app and its agent.
import { By, type WebElement } from "selenium-webdriver";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import {
  agentPids,
  hostInvoke,
  installRecorder,
  isAlive,
  launchApp,
  recorded,
  screenshot,
  screenshotDisplay,
  waitFor,
  type App,
} from "./support";

const VISIBLE_TAB = '[data-testid="tab-runtime"]:not([hidden])';
// No shader cache: the web process could still be writing it while the private home is removed.
const launch = (env: Record<string, string> = {}) =>
  launchApp({ env: { VELDRANE_SIM_API_KEY: "sk-e2e-dummy-key", MESA_SHADER_CACHE_DISABLE: "true", ...env } });

async function visible(app: App, selector: string): Promise<WebElement> {
  return app.driver.findElement(By.css(`${VISIBLE_TAB} ${selector}`));
}

const windowButton = (app: App, kind: "minimize" | "maximize" | "close") =>
  visible(app, `.window-button[data-kind="${kind}"]`);

/**
 * A real mouse press, as the window buttons want it: they act on the press.
 * Once the press minimizes or closes the window, the driver may answer late or
 * not at all although the press was delivered: `awaitAnswer: false` goes on
 * without its answer (and without a release).
 */
async function press(
  app: App,
  locate: () => Promise<WebElement>,
  { awaitAnswer = true } = {},
): Promise<void> {
  const pressed = app.driver.actions().move({ origin: await locate() }).press().perform();
  if (!awaitAnswer) {
    pressed.catch(() => {});
    return;
  }
  await pressed;
  // The press may have resized the window under the pointer: the button is
  // released at the window's corner, which is inside it whatever its size.
  await app.driver.actions().move({ x: 0, y: 0 }).release().perform();
}

async function splashShown(app: App): Promise<boolean> {
  return (await app.driver.findElements(By.css(".splash"))).length > 0;
}

async function waitForTabs(app: App, count: number): Promise<void> {
  await waitFor(async () => (await app.driver.findElements(By.css(`${VISIBLE_TAB} .tabbar-tabs [role="tab"]`))).length === count, {
    timeoutMs: 20_000,
    what: `${count} tab(s) in the tab bar`,
  });
}

/** Ready for the mouse: a tab is shown and the splash no longer lies over it. */
async function waitForFrame(app: App): Promise<void> {
  await waitForTabs(app, 1);
  await waitFor(async () => !(await splashShown(app)), { what: "the splash to end" });
}

describe("window frame", () => {
  let app: App;

  beforeAll(async () => {
    // The agent outlives its closed input, so the close button's test shows the host stopping it.
    app = await launch({ VELDRANE_SIM_LINGER: "1" });
  });

  afterAll(async () => {
    await app?.close();
  });

  it("shows the splash at a fresh start and not again after a reload", async () => {
    // A fresh start is a new page session: the splash lies over the window.
    // Only the splash ever sets its flag, so on a slow start, where it may
    // already have run its course, the flag proves it was shown.
    const flag = () => app.driver.executeScript<string | null>("return sessionStorage.getItem('veldrane.splash.shown')");
    await waitFor(async () => (await app.driver.findElements(By.css('.splash, [data-testid="app-root"]'))).length > 0, {
      what: "the page's first frame",
    });
    if (await splashShown(app)) await screenshot(app.driver, "frame-splash");
    else expect(await flag()).toBe("1");
    await waitForFrame(app);
    expect(await app.driver.executeScript("return sessionStorage.getItem('veldrane.splash.shown')")).toBe("1");

    await app.driver.navigate().refresh();
    // The splash would be drawn in the root's first frame, so it is looked for
    // as soon as the root is there, before the agent's tab comes back.
    await waitFor(async () => (await app.driver.findElements(By.css('[data-testid="app-root"]'))).length > 0, {
      what: "the root after the reload",
    });
    expect(await splashShown(app)).toBe(false);
    expect(await app.driver.executeScript("return sessionStorage.getItem('veldrane.splash.shown')")).toBe("1");
    await waitForTabs(app, 1);
    expect(await splashShown(app)).toBe(false);
    await screenshot(app.driver, "frame-reloaded");
    // The whole display: the window draws its own frame, the window manager none.
    screenshotDisplay("frame-display");
  });

  const isMaximized = () => hostInvoke<boolean>(app.driver, "window.isMaximized");

  async function expectMaximized(maximized: boolean): Promise<void> {
    await waitFor(async () => (await isMaximized()) === maximized, { what: `the window maximized = ${maximized}` });
    // The middle button follows the window: its tooltip and glyph name the way back.
    const button = await windowButton(app, "maximize");
    const [title, glyph] = maximized ? ["Restore", "restore"] : ["Maximize", "maximize"];
    await waitFor(async () => (await button.getAttribute("title")) === title, { what: `the tooltip "${title}"` });
    expect(await button.findElement(By.css("svg")).getAttribute("data-glyph")).toBe(glyph);
  }

  it.each([
    ["the maximize button", () => press(app, () => windowButton(app, "maximize"))],
    [
      "a double click on the brand",
      async () =>
        app.driver
          .actions()
          // Clicks closer together than the desktop's double-click interval (GTK: 400 ms)
          // would count on as a triple click, which is no double click.
          .pause(1000)
          .doubleClick(await visible(app, ".titlebar-brand"))
          .perform(),
    ],
  ])("%s maximizes and restores the window", async (_, toggle) => {
    await waitForFrame(app);
    await expectMaximized(false);
    await toggle();
    await expectMaximized(true);
    await screenshot(app.driver, "frame-maximized");
    await toggle();
    await expectMaximized(false);
  });

  it("opens a tab through the agent with New tab and closes it with its close button", async () => {
    await waitForFrame(app);
    await installRecorder(app.driver, ["rpc:event"]);
    // Watches what the page sends to the agent without standing in its way.
    await app.driver.executeScript(`
      window.__e2eSent = [];
      window.addEventListener("veldrane:call", (event) => {
        const call = JSON.parse(event.detail);
        if (call.name === "rpc_send") window.__e2eSent.push(JSON.parse(call.args.line));
      }, true);`);
    const sent = () => app.driver.executeScript<{ cmd: string; tabId?: string }[]>("return window.__e2eSent");
    const events = async () =>
      (await recorded<{ data: string }>(app.driver, "rpc:event")).map((e) => JSON.parse(e.data) as Record<string, unknown>);
    const firstId = await (await visible(app, '.tabbar-tabs [role="tab"]')).getAttribute("data-tab-id");

    await (await visible(app, ".tabbar-new")).click();
    await waitForTabs(app, 2);
    expect((await sent()).filter((c) => c.cmd === "tab_open")).toEqual([{ cmd: "tab_open" }]);
    const opened = (await events()).filter((e) => e.type === "$tab_opened" && e.tabId !== firstId);
    expect(opened).toHaveLength(1);
    const newId = opened[0].tabId as string;
    // The agent marks the new tab active, so it takes the focus.
    const focused = await visible(app, '.tabbar-tabs [role="tab"][aria-selected="true"]');
    expect(await focused.getAttribute("data-tab-id")).toBe(newId);
    await screenshot(app.driver, "frame-two-tabs");

    await (await visible(app, ".tab.is-focused .tab-close")).click();
    await waitForTabs(app, 1);
    expect((await sent()).filter((c) => c.cmd === "tab_close")).toEqual([{ cmd: "tab_close", tabId: newId }]);
    expect((await events()).some((e) => e.type === "$tab_closed" && e.tabId === newId)).toBe(true);
    expect(await (await visible(app, '.tabbar-tabs [role="tab"]')).getAttribute("data-tab-id")).toBe(firstId);
    // With one tab left there is nothing to close.
    expect(await app.driver.findElements(By.css(`${VISIBLE_TAB} .tab-close`))).toHaveLength(0);
  });

  it("the close button ends the app and stops the agent", async () => {
    await waitForFrame(app);
    const agents = agentPids(app.home.sim);
    expect(agents).toHaveLength(1);

    await press(app, () => windowButton(app, "close"), { awaitAnswer: false });
    await app.exited(10_000);
    await waitFor(() => !isAlive(agents[0]), { what: "the agent to end" });
    expect(agentPids(app.home.sim)).toEqual([]);
  });
});

describe("minimize", () => {
  let app: App;

  beforeAll(async () => {
    app = await launch();
  });

  // Nothing on the page can bring a minimized window back, so this app ends here.
  afterAll(async () => {
    await app?.close();
  });

  it("the minimize button minimizes the window", async () => {
    await waitForFrame(app);
    expect(await hostInvoke(app.driver, "window.isMinimized")).toBe(false);
    await press(app, () => windowButton(app, "minimize"), { awaitAnswer: false });
    await waitFor(async () => (await hostInvoke(app.driver, "window.isMinimized")) === true, {
      what: "the window to be minimized",
    });
  });
});
