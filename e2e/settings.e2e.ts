// The settings dialog in the real app with the stand-in agent: every opener
// reaches its page, each field is saved by the agent and shown as it reports
// it back, keys never come back, and the QQ bridge connects and fails cleanly.
// Screenshots of every page in a dark and a light style land in e2e/artifacts/.
import { chmodSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { By, Key, type WebElement } from "selenium-webdriver";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { hostInvoke, installRecorder, launchApp, recorded, screenshot, waitFor, type App, type AppHome } from "./support";
import { clickElementStill, composer, paintedScreenshot, send, settledAnswer, VISIBLE_TAB, whenReady } from "./thread-driver";

const DIALOG = `${VISIBLE_TAB} [data-testid="settings-dialog"]`;
const PAGES = ["general", "models", "mcp", "skills", "memory", "rules", "billing", "shortcuts"] as const;
const NEW_API_KEY = "sk-rotated-0123456789abc";
const BRAVE_KEY = "BSAe2eSearchKey987654";
const GOOD_QQ_SECRET = "AbCdEf0123456789XyZ";
const BAD_QQ_SECRET = "bad-qq-secret!";

let app: App;
let home: AppHome;
let workspace: string;
let argvFile: string;
const scratch = mkdtempSync(join(tmpdir(), "veldrane-settings-"));

function prepare(h: AppHome): void {
  home = h;
  workspace = join(h.root, "ws");
  mkdirSync(join(workspace, "src"), { recursive: true });
  writeFileSync(join(workspace, "src", "app.ts"), "export const answer = 42;\n");
  writeFileSync(
    join(h.sim, "tabs.json"),
    JSON.stringify({ nextNumber: 2, activeId: "tab-1", tabs: [{ id: "tab-1", workspaceDir: workspace }] }),
  );
  // A server configured before the agent started is live in this run; node is on every test machine.
  writeFileSync(join(h.sim, "mcp.json"), JSON.stringify(["files=node server.js"]));
  // The fake QQ platform's first message comes from this sender.
  writeFileSync(join(h.sim, "qq.json"), JSON.stringify({ sandbox: true, testSender: "u_e2e" }));
  // The editor stand-in: writes the words it was started with, one per line.
  argvFile = join(scratch, "editor-argv.txt");
  const recorder = join(scratch, "editor-recorder.sh");
  writeFileSync(recorder, `#!/bin/sh\nfor a in "$@"; do printf '%s\\n' "$a"; done >> '${argvFile}'\n`);
  chmodSync(recorder, 0o755);
}

const recorderPath = () => join(scratch, "editor-recorder.sh");
const agentSettings = () => JSON.parse(readFileSync(join(home.sim, "settings.json"), "utf8")) as Record<string, unknown>;

const ENV = { VELDRANE_SIM_API_KEY: "sk-e2e-dummy-key", MESA_SHADER_CACHE_DISABLE: "true" };

beforeAll(async () => {
  app = await launchApp({
    env: ENV,
    prepare,
    keepHome: true,
  });
  await whenReady(app);
  await installRecorder(app.driver, ["rpc:event", "rpc:stderr"]);
  await hostInvoke(app.driver, "window.maximize");
  await waitFor(async () => (await hostInvoke(app.driver, "window.isMaximized")) === true, { what: "maximized" });
});

afterAll(async () => {
  await app?.close();
  rmSync(scratch, { recursive: true, force: true });
  if (home) rmSync(home.root, { recursive: true, force: true });
});

// --- driving the dialog ------------------------------------------------------

async function find(selector: string): Promise<WebElement> {
  await waitFor(async () => (await app.driver.findElements(By.css(selector))).length > 0, { what: selector });
  return app.driver.findElement(By.css(selector));
}

async function dialogPage(): Promise<string | null> {
  const dialogs = await app.driver.findElements(By.css(DIALOG));
  return dialogs.length === 0 ? null : dialogs[0].getAttribute("data-page");
}

async function waitForPage(page: string | null): Promise<void> {
  await waitFor(async () => (await dialogPage()) === page, { what: page ? `the dialog at its ${page} page` : "the dialog to close" });
}

async function pressOnFocused(...keys: string[]): Promise<void> {
  await app.driver.switchTo().activeElement().sendKeys(...keys);
}

async function closeWithEscape(): Promise<void> {
  await pressOnFocused(Key.ESCAPE);
  await waitForPage(null);
}

async function openWithShortcut(): Promise<void> {
  // A case that failed may have left it open; Ctrl+, would then close it.
  if ((await dialogPage()) !== null) await closeWithEscape();
  await (await composer(app)).sendKeys(Key.chord(Key.CONTROL, ","));
  await waitForPage("general");
}

async function goTo(page: string): Promise<void> {
  await (await find(`${DIALOG} .settings-nav [data-page="${page}"]`)).click();
  await waitForPage(page);
}

/**
 * Replaces a field's text. The select-all chord goes in a call of its own: keys
 * sent after it in the same call arrive with Control still held.
 */
async function replaceText(field: WebElement, ...keys: string[]): Promise<void> {
  await field.sendKeys(Key.chord(Key.CONTROL, "a"));
  await field.sendKeys(Key.BACK_SPACE);
  if (keys.length > 0) await field.sendKeys(...keys);
}

/** Replaces a field's text and leaves it with Tab, which is when such fields save. */
async function typeAndLeave(selector: string, text: string): Promise<WebElement> {
  const field = await find(selector);
  await field.click();
  await replaceText(field, ...(text ? [text] : []));
  await field.sendKeys(Key.TAB);
  return field;
}

async function waitForText(selector: string, expected: string | RegExp): Promise<void> {
  await waitFor(
    async () => {
      const text = await app.driver.executeScript<string | null>("return document.querySelector(arguments[0])?.textContent ?? null", selector);
      return text !== null && (typeof expected === "string" ? text === expected : expected.test(text));
    },
    { what: `${selector} to read ${expected}` },
  );
}

async function pageHtml(): Promise<string> {
  return app.driver.executeScript<string>("return document.documentElement.outerHTML");
}

/** Everything the agent wrote to the page, standard error included. */
async function agentOutput(): Promise<string> {
  return JSON.stringify([await recorded(app.driver, "rpc:event"), await recorded(app.driver, "rpc:stderr")]);
}

async function withShot<T>(name: string, body: () => Promise<T>): Promise<T> {
  try {
    return await body();
  } catch (e) {
    await screenshot(app.driver, `settings-${name}-failed`);
    throw e;
  }
}

// --- the behaviours ------------------------------------------------------------

describe("settings dialog", () => {
  it("opens from each opener on the right page", () =>
    withShot("openers", async () => {
      await openWithShortcut();
      await closeWithEscape();

      await (await find(`${VISIBLE_TAB} [title="More"]`)).click();
      await (await find(`${VISIBLE_TAB} .titlebar-menu`)).findElement(By.xpath(".//button[starts-with(normalize-space(.), 'Settings')]")).click();
      await waitForPage("general");
      await closeWithEscape();

      // Picked from the slash popup, "/model" opens its page; sent, the others do.
      const input = await composer(app);
      await input.sendKeys("/model");
      await find(`${VISIBLE_TAB} [data-testid="composer-popup-slash"]`);
      await input.sendKeys(Key.ENTER);
      await waitForPage("models");
      await closeWithEscape();
      for (const [text, page] of [
        ["/skills", "skills"],
        ["/se", "general"],
      ] as const) {
        const field = await composer(app);
        await field.sendKeys(text, Key.ESCAPE);
        await field.sendKeys(Key.ENTER);
        await waitForPage(page);
        await closeWithEscape();
      }
      expect(await (await composer(app)).getAttribute("value")).toBe("");
    }));

  it("re-labels itself at once when the language changes", () =>
    withShot("language", async () => {
      await openWithShortcut();
      const language = `${DIALOG} [data-testid="settings-language"]`;
      try {
        await (await find(`${language} [data-value="de"]`)).click();
        await waitForText(`${DIALOG} .settings-head-title`, "Allgemein");
        await waitForText(`${DIALOG} .settings-nav-title`, "Einstellungen");
        await waitForText(`${DIALOG} .settings-nav [data-page="billing"]`, "Konto & Abrechnung");
        await paintedScreenshot(app, "settings-language-de");
      } finally {
        // The later cases read English texts.
        await (await find(`${language} [data-value="en"]`)).click();
      }
      await waitForText(`${DIALOG} .settings-head-title`, "General");
      await waitForText(`${DIALOG} .settings-nav-title`, "Settings");
      await closeWithEscape();
    }));

  it("opens the next file pill in the editor command saved here", () =>
    withShot("editor", async () => {
      await openWithShortcut();
      const editor = `${recorderPath()} --wait`;
      await typeAndLeave(`${DIALOG} [data-testid="settings-editor"]`, editor);
      await waitFor(() => agentSettings().editor === editor, { what: "the agent to store the editor" });
      await closeWithEscape();

      await send(app, "show me a sample");
      const answer = await settledAnswer(app, "the sample answer");
      const pill = await answer.findElement(By.xpath(".//button[contains(@class, 'md-file-pill')][contains(., 'src/app.ts')]"));
      // The thread may still glide to its end after the turn: the click waits for the pill to stand still.
      await app.driver.executeScript("arguments[0].scrollIntoView({ block: 'center' })", pill);
      await paintedScreenshot(app, "settings-file-pill");
      await clickElementStill(app, pill, "the file pill");
      await waitFor(() => existsSync(argvFile) && readFileSync(argvFile, "utf8").trim() !== "", {
        what: "the editor to start after one click on the file pill",
      });
      expect(readFileSync(argvFile, "utf8").trim().split("\n")).toEqual(["--wait", "-g", "--", `${workspace}/src/app.ts:42`]);

      // The field shows what the agent reported.
      await openWithShortcut();
      expect(await (await find(`${DIALOG} [data-testid="settings-editor"]`)).getAttribute("value")).toBe(editor);
      await closeWithEscape();
    }));

  it("has a budget saved and reported back by the agent, and refuses one it cannot read", () =>
    withShot("budget", async () => {
      await openWithShortcut();
      const field = `${DIALOG} [data-testid="settings-budget"]`;
      await typeAndLeave(field, "3.5");
      await waitFor(() => agentSettings().budgetUsd === 3.5, { what: "the agent to store the budget" });
      await typeAndLeave(field, "abc");
      await waitForText(`${DIALOG} [data-testid="settings-budget-row"] [role="alert"]`, /Enter an amount of 0 or more/);
      expect(agentSettings().budgetUsd).toBe(3.5);
      await closeWithEscape();
      // Reopened, the field starts from what the agent reports.
      await openWithShortcut();
      expect(await (await find(field)).getAttribute("value")).toBe("3.5");
      await closeWithEscape();
    }));

  it("shows only the prefix of a new API key and of a search key, never the keys", () =>
    withShot("keys", async () => {
      await openWithShortcut();
      const apiKey = `${DIALOG} [data-testid="settings-api-key"]`;
      const field = await find(`${apiKey} input`);
      await field.sendKeys(NEW_API_KEY);
      await (await find(`${apiKey} .settings-button--primary`)).click();
      await waitForText(`${DIALOG} [data-testid="settings-api-key-hint"]`, "Set · sk-rot…");
      expect(await field.getAttribute("value")).toBe("");

      const engine = await find(`${DIALOG} [data-testid="settings-search-engine"]`);
      await engine.findElement(By.css('option[value="brave"]')).click();
      await waitForText(`${DIALOG} [data-testid="settings-search-key"] .settings-row-hint`, /^\(not set\)/);
      const searchKey = await find(`${DIALOG} [data-testid="settings-search-key"] input`);
      await searchKey.sendKeys(BRAVE_KEY, Key.ENTER);
      await waitForText(`${DIALOG} [data-testid="settings-search-key"] .settings-row-hint`, /^Set · BSAe2e…/);
      await paintedScreenshot(app, "settings-keys-saved");

      const html = await pageHtml();
      expect(html).not.toContain(NEW_API_KEY);
      expect(html).not.toContain(BRAVE_KEY);
      const output = await agentOutput();
      expect(output).not.toContain(NEW_API_KEY);
      expect(output).not.toContain(BRAVE_KEY);
      await closeWithEscape();
    }));

  it("adds an MCP server, lists it with its status, and removes it", () =>
    withShot("mcp", async () => {
      await openWithShortcut();
      await goTo("mcp");
      const card = (name: string) => `${DIALOG} [data-testid="mcp-server"][data-raw^="${name}="]`;
      await waitForText(`${card("files")} [data-testid="mcp-status"]`, "ready · 3 tools");

      const spec = await find(`${DIALOG} [data-testid="mcp-spec"]`);
      await spec.sendKeys("npx some-server", Key.ENTER);
      await waitForText(`${DIALOG} [role="alert"]`, /name=command args/);
      await replaceText(spec, "git=node git-server.js", Key.ENTER);
      await waitForText(`${card("git")} [data-testid="mcp-status"]`, "configured");
      await waitForText(`${DIALOG} .settings-section-title`, /^Configured · 2 · Current desktop session not bridged/);
      // A spec the agent cannot parse is kept and shown with its error.
      await spec.sendKeys("bad!=cmd", Key.ENTER);
      await waitForText(`${card("bad!")} [data-testid="mcp-parse-error"]`, /^Parse failed: bad server name/);
      await paintedScreenshot(app, "settings-mcp-added");

      for (const name of ["git", "bad!"]) {
        await (await find(`${card(name)} .settings-button--danger`)).click();
        await waitFor(async () => (await app.driver.findElements(By.css(card(name)))).length === 0, { what: `${name} to go` });
      }
      expect(JSON.parse(readFileSync(join(home.sim, "mcp.json"), "utf8"))).toEqual(["files=node server.js"]);
      await waitForText(`${DIALOG} .settings-section-title`, /^Configured · 1 · Bridged/);
      await closeWithEscape();
    }));

  it("connects the QQ bridge with its masked id and status, then fails cleanly with a bad secret", () =>
    withShot("qq", async () => {
      await openWithShortcut();
      const summary = `${DIALOG} [data-testid="qq-summary"]`;
      const status = `${DIALOG} [data-testid="qq-status"]`;
      await waitForText(summary, "Credentials not configured yet");
      await (await find(status)).click();

      const fill = async (secret: string) => {
        const id = await find(`${DIALOG} [data-testid="qq-app-id"]`);
        await replaceText(id, "1234567890");
        await (await find(`${DIALOG} [data-testid="qq-app-secret"]`)).sendKeys(secret);
        await paintedScreenshot(app, "settings-qq-card");
        await (await find(`${DIALOG} [data-testid="qq-config-card"] .settings-button--primary`)).click();
      };
      await fill(GOOD_QQ_SECRET);
      await waitForText(status, "Connected");
      await waitForText(summary, "App ID 123456... · Sandbox · First sender (runtime only, u_e2e)");
      await app.driver.executeScript("document.querySelector(arguments[0]).scrollIntoView()", status);
      await paintedScreenshot(app, "settings-qq-connected");

      await (await find(`${DIALOG} [data-testid="qq-row"] .settings-button`)).click();
      await fill(BAD_QQ_SECRET);
      await waitForText(status, "Failed");
      await waitForText(summary, "App ID 123456... · Sandbox · Open (unbound)");
      await app.driver.executeScript("document.querySelector(arguments[0]).scrollIntoView()", status);
      await paintedScreenshot(app, "settings-qq-failed");

      const html = await pageHtml();
      const output = await agentOutput();
      for (const secret of [GOOD_QQ_SECRET, BAD_QQ_SECRET]) {
        expect(html).not.toContain(secret);
        expect(output).not.toContain(secret);
      }
      await closeWithEscape();
    }));

  it.each([
    ["graphite", "dark"],
    ["porcelain", "light"],
  ])("draws every page in the %s style (%s)", (style, theme) =>
    withShot(`pages-${style}`, async () => {
      await openWithShortcut();
      await (await find(`${DIALOG} .settings-style-card[data-style="${style}"]`)).click();
      await waitFor(
        async () => (await app.driver.executeScript<string>("return document.documentElement.dataset.theme")) === theme,
        { what: `the ${theme} theme` },
      );
      for (const page of PAGES) {
        await goTo(page);
        await paintedScreenshot(app, `settings-${style}-${page}`);
      }
      await goTo("general");
      await app.driver.executeScript("const b = document.querySelector(arguments[0]); b.scrollTop = b.scrollHeight", `${DIALOG} .settings-body`);
      await paintedScreenshot(app, `settings-${style}-general-end`);
      await closeWithEscape();
    }),
    // Nine screenshots of a real window.
    120_000,
  );

  it("stacks each row's label above its control on a narrow window", () =>
    withShot("narrow", async () => {
      await hostInvoke(app.driver, "window.unmaximize");
      await app.driver.manage().window().setRect({ width: 700, height: 760 });
      await waitFor(async () => (await app.driver.executeScript<number>("return window.innerWidth")) < 760, { what: "a narrow window" });
      await openWithShortcut();
      const layout = () =>
        app.driver.executeScript<[string, string]>(
          `const row = document.querySelector(arguments[0] + " .settings-row");
           const grid = document.querySelector(arguments[0] + " .settings-style-grid");
           return [getComputedStyle(row).flexDirection, getComputedStyle(grid).gridTemplateColumns];`,
          DIALOG,
        );
      const [direction, columns] = await layout();
      expect(direction).toBe("column");
      expect(columns.split(" ")).toHaveLength(1);
      await paintedScreenshot(app, "settings-narrow");
      await closeWithEscape();
      await hostInvoke(app.driver, "window.maximize");
    }));

  it("sets the style on the document, and the style survives a restart", () =>
    withShot("restart", async () => {
      await openWithShortcut();
      await (await find(`${DIALOG} .settings-style-card[data-style="midnight"]`)).click();
      const styles = () =>
        app.driver.executeScript<[string, string]>(
          "return [document.documentElement.dataset.themeStyle, document.querySelector(arguments[0]).dataset.themeStyle]",
          VISIBLE_TAB,
        );
      await waitFor(async () => (await styles()).join() === "midnight,midnight", { what: "the midnight style" });
      await closeWithEscape();

      await app.close();
      app = await launchApp({ home, env: ENV });
      await whenReady(app);
      expect(await styles()).toEqual(["midnight", "midnight"]);
      await openWithShortcut();
      expect(await (await find(`${DIALOG} .settings-style-card[data-style="midnight"]`)).getAttribute("aria-pressed")).toBe("true");
      // The agent's settings came back from its own files too.
      expect(await (await find(`${DIALOG} [data-testid="settings-budget"]`)).getAttribute("value")).toBe("3.5");
      await closeWithEscape();
    }));
});
