// Driving the conversation view of the real app: start it on a workspace of
// our own, send messages, find items and cards in the focused tab, click
// buttons by their text.
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { By, Key, type WebElement } from "selenium-webdriver";
import { inPage, launchApp, screenshot, splashDone, waitFor, type App, type AppHome } from "./support";

export const VISIBLE_TAB = '[data-testid="tab-runtime"]:not([hidden])';
const TAB_XPATH = '//*[@data-testid="tab-runtime" and not(@hidden)]';

export interface ThreadApp {
  app: App;
  workspace: string;
}

/**
 * The app with the stand-in agent (or `cli`, an agent that runs it), ready, its one tab working in a
 * fresh folder; `env` adds to the app's environment, `prepare` to what is made in its home (and the
 * workspace folder) before it starts.
 */
export async function launchOnWorkspace(
  env: Record<string, string> = {},
  prepare: (home: AppHome, workspace: string) => void = () => {},
  cli?: string,
): Promise<ThreadApp> {
  let workspace = "";
  const app = await launchApp({
    cli,
    env: { VELDRANE_SIM_API_KEY: "sk-e2e-dummy-key", MESA_SHADER_CACHE_DISABLE: "true", ...env },
    prepare: (home) => {
      workspace = join(home.root, "ws");
      mkdirSync(workspace, { recursive: true });
      writeFileSync(join(workspace, "README.md"), "# Fixture\n\nA workspace for the conversation tests.\n");
      writeFileSync(
        join(home.sim, "tabs.json"),
        JSON.stringify({ nextNumber: 2, activeId: "tab-1", tabs: [{ id: "tab-1", workspaceDir: workspace }] }),
      );
      prepare(home, workspace);
    },
  });
  await whenReady(app);
  return { app, workspace };
}

/** Waits for the splash to end and the composer to take input. */
export async function whenReady(app: App): Promise<void> {
  await splashDone(app);
  await waitFor(async () => (await composer(app)).isEnabled(), { timeoutMs: 20_000, what: "the composer to take input" });
}

export function composer(app: App): Promise<WebElement> {
  return app.driver.findElement(By.css(`${VISIBLE_TAB} [data-testid="composer-input"]`));
}

/**
 * Sends `text` from the composer once the tab takes input: typed once, checked
 * before Enter, and confirmed by the emptied draft. A key or an Enter the app
 * lost fails the test with what was lost; it is never typed again.
 */
export async function send(app: App, text: string): Promise<void> {
  const input = await composer(app);
  await waitFor(() => input.isEnabled(), { what: "the composer to take input" });
  const draft = () => input.getAttribute("value");
  const before = await draft();
  if (before !== "") throw new Error(`the composer already held ${JSON.stringify(before)} before typing`);
  await input.sendKeys(text);
  const typed = await draft();
  if (typed !== text) throw new Error(`typed ${JSON.stringify(text)} but the composer holds ${JSON.stringify(typed)}`);
  await input.sendKeys(Key.ENTER);
  await waitFor(async () => (await draft()) === "", { timeoutMs: 10_000, what: `Enter to send ${JSON.stringify(text)}` });
}

export async function all(app: App, selector: string): Promise<WebElement[]> {
  return app.driver.findElements(By.css(`${VISIBLE_TAB} ${selector}`));
}

export async function count(app: App, selector: string): Promise<number> {
  return (await all(app, selector)).length;
}

/** The text of the last element matching `selector`, or "" when there is none. */
export async function lastText(app: App, selector: string): Promise<string> {
  return app.driver.executeScript<string>(
    "const els = document.querySelectorAll(arguments[0]); return els.length ? els[els.length - 1].textContent : '';",
    `${VISIBLE_TAB} ${selector}`,
  );
}

/** The last answer, once it has stopped streaming and the tab is idle again. */
export async function settledAnswer(app: App, what: string): Promise<WebElement> {
  await waitFor(
    async () =>
      (await app.driver.executeScript<boolean>(
        `const answers = document.querySelectorAll(arguments[0] + ' [data-testid="message"][data-kind="assistant"]');
         const last = answers[answers.length - 1];
         return !!last && last.dataset.pending === "false" && !last.querySelector(".md[data-drawing]") &&
           !document.querySelector(arguments[0] + ' [data-testid="running-pill"]');`,
        VISIBLE_TAB,
      )) === true,
    { timeoutMs: 20_000, what },
  );
  const answers = await all(app, '[data-testid="message"][data-kind="assistant"]');
  return answers[answers.length - 1];
}

/** A button whose text starts with `label` inside the element `scope` (an XPath below the focused tab). */
export async function button(app: App, scope: string, label: string): Promise<WebElement> {
  const xpath = `${TAB_XPATH}${scope}//button[starts-with(normalize-space(.), ${JSON.stringify(label)})]`;
  await waitFor(async () => (await app.driver.findElements(By.xpath(xpath))).length > 0, { what: `the button "${label}"` });
  return app.driver.findElement(By.xpath(xpath));
}

/** An approval card by its kind label, as an XPath scope. */
export const approvalCard = (kind: string) => `//section[@aria-label=${JSON.stringify(kind)}]`;

/** Starts an empty conversation from the main head. */
export async function newChat(app: App): Promise<void> {
  await (await button(app, '//*[@data-testid="main-head"]', "New chat")).click();
  await waitFor(async () => (await count(app, '[data-testid="message"]')) === 0, { what: "an empty conversation" });
}

/** Switches the window's theme the way a restart with stored preferences does. */
export async function useTheme(app: App, theme: "dark" | "light", style: string): Promise<void> {
  await app.driver.executeScript(
    "localStorage.setItem('veldrane.theme', arguments[0]); localStorage.setItem('veldrane.themeStyle', arguments[1]); location.reload();",
    theme,
    style,
  );
  await waitFor(
    async () =>
      (await app.driver.executeScript<string | null>(
        "return document.readyState === 'complete' && typeof window.__veldrane === 'object' ? document.documentElement.dataset.theme : null",
      )) === theme,
    { timeoutMs: 15_000, what: `the page to come back in the ${theme} theme` },
  );
  await whenReady(app);
}

/** A screenshot once the page has painted what the test just saw in the DOM. */
export async function paintedScreenshot(app: App, name: string): Promise<string> {
  await inPage(app.driver, "() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(r, 50))))");
  return screenshot(app.driver, name);
}

/** Scrolls the focused tab's thread to its top (the running plan sits there). */
export async function scrollThreadToTop(app: App): Promise<void> {
  await app.driver.executeScript(
    "document.querySelector(arguments[0] + ' [data-testid=\"thread-scroller\"]').scrollTop = 0;",
    VISIBLE_TAB,
  );
}

/**
 * Clicks the button `label` inside `scope` (an XPath below the focused tab)
 * and waits for `scope` to go. The thread follows its growing content one
 * frame after each change, so a card that just appeared may still move: the
 * click waits until the button stands still for two frames. One click only; a
 * click the card did not take fails the test.
 */
export async function clickUntilGone(app: App, scope: string, label: string): Promise<void> {
  const xpath = `${TAB_XPATH}${scope}`;
  await clickStill(app, scope, label);
  await waitFor(async () => (await app.driver.findElements(By.xpath(xpath))).length === 0, {
    timeoutMs: 10_000,
    what: `${scope} to go after one click on ${label}`,
  });
}

/** Clicks the button `label` inside `scope` once it stands still: the thread may still be moving it. */
export async function clickStill(app: App, scope: string, label: string): Promise<void> {
  await clickElementStill(app, await button(app, scope, label), `the ${label} button`);
}

/** Clicks `element` once it stands still, as `clickStill` does for a button found by its label. */
export async function clickElementStill(app: App, element: WebElement, what: string): Promise<void> {
  await waitFor(() => standsStill(app, element), { what: `${what} to stand still` });
  await element.click();
}

/** True when the element's box is the same over two display frames. */
async function standsStill(app: App, element: WebElement): Promise<boolean> {
  return inPage(
    app.driver,
    `(el) => new Promise((resolve) => {
      const box = () => JSON.stringify(el.getBoundingClientRect());
      const first = box();
      requestAnimationFrame(() => requestAnimationFrame(() => resolve(box() === first)));
    })`,
    element,
  );
}

/** Answers an approval card with one of its buttons. */
export function answerCard(app: App, kind: string, label: string): Promise<void> {
  return clickUntilGone(app, approvalCard(kind), label);
}
