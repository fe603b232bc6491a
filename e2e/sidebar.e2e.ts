// The sidebar in the real app with the stand-in agent: two conversations
// become two saved sessions, searched, renamed, deleted and opened; the
// import popover lists the sample apps and imports a picked file and then
// every sample; the workspace switcher moves the tab to another real folder;
// the layout folds by stage at three window widths in a dark and a light
// style (screenshots in e2e/artifacts/); a dragged column keeps its width
// after a restart.
import { copyFileSync, existsSync, mkdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { By, Key, type WebElement } from "selenium-webdriver";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import {
  chooseInFileDialog,
  fixtureCli,
  launchApp,
  makeAppHome,
  screenshot,
  waitFor,
  type App,
  type AppHome,
} from "./support";
import { count, lastText, paintedScreenshot, send, settledAnswer, useTheme, VISIBLE_TAB, whenReady } from "./thread-driver";

let app: App | undefined;
let home: AppHome;
let workspace: string;
let otherWorkspace: string;
let wireLog: string;

function launch(): Promise<App> {
  return launchApp({
    home,
    // The stand-in agent behind a tap that writes down every command line it is sent.
    cli: `${fixtureCli("wire-tap.mjs")} desktop`,
    env: { VELDRANE_SIM_API_KEY: "sk-e2e-dummy-key", VELDRANE_E2E_WIRE: wireLog, MESA_SHADER_CACHE_DISABLE: "true" },
  });
}

beforeAll(async () => {
  home = makeAppHome();
  workspace = join(home.root, "ws");
  otherWorkspace = join(home.root, "other-project");
  wireLog = join(home.root, "wire.jsonl");
  for (const dir of [workspace, otherWorkspace]) {
    mkdirSync(dir, { recursive: true });
    writeFileSync(join(dir, "README.md"), "# Fixture\n");
  }
  writeFileSync(
    join(home.sim, "tabs.json"),
    JSON.stringify({ nextNumber: 2, activeId: "tab-1", tabs: [{ id: "tab-1", workspaceDir: workspace }] }),
  );
  app = await launch();
  await whenReady(app);
});

afterAll(async () => {
  await app?.close();
  rmSync(home.root, { recursive: true, force: true });
});

async function shot<T>(name: string, body: () => Promise<T>): Promise<T> {
  try {
    return await body();
  } catch (e) {
    if (app) await screenshot(app.driver, `sidebar-${name}-failed`);
    throw e;
  }
}

/** The commands the app sent the agent, in order. */
function wire(): Record<string, unknown>[] {
  if (!existsSync(wireLog)) return [];
  return readFileSync(wireLog, "utf8")
    .split("\n")
    .filter((l) => l.trim() !== "")
    .map((l) => JSON.parse(l));
}

const sidebar = `${VISIBLE_TAB} [data-testid="sidebar"]`;

async function find(selector: string): Promise<WebElement> {
  await waitFor(async () => (await app!.driver.findElements(By.css(selector))).length > 0, { what: selector });
  return app!.driver.findElement(By.css(selector));
}

/** The titles of the Recent rows, top to bottom. */
function titles(): Promise<string[]> {
  return app!.driver.executeScript<string[]>(
    "return Array.from(document.querySelectorAll(arguments[0] + ' [data-testid=\"session-title\"]'), (el) => el.textContent)",
    sidebar,
  );
}

async function waitForTitles(expected: (titles: string[]) => boolean, what: string): Promise<string[]> {
  let last: string[] = [];
  await waitFor(async () => expected((last = await titles())), { timeoutMs: 15_000, what: `${what} (rows: ${JSON.stringify(last)})` });
  return last;
}

/** A row by its session's name; its hidden buttons show once it holds the focus. */
async function rowWithButtons(name: string): Promise<WebElement> {
  const row = await find(`${sidebar} [data-testid="session-row"][data-session="${name}"]`);
  await app!.driver.executeScript("arguments[0].querySelector('.session-open').focus()", row);
  return row;
}

async function clearAndType(el: WebElement, text: string): Promise<void> {
  await el.sendKeys(Key.chord(Key.CONTROL, "a"), Key.BACK_SPACE);
  if (text) await el.sendKeys(text);
}

async function sessionNames(): Promise<string[]> {
  return app!.driver.executeScript<string[]>(
    "return Array.from(document.querySelectorAll(arguments[0] + ' [data-testid=\"session-row\"]'), (el) => el.dataset.session)",
    sidebar,
  );
}

describe("saved sessions", () => {
  it("turns two conversations into two sessions, searched, renamed, deleted and opened", () =>
    shot("sessions", async () => {
      await send(app!, "first conversation about the parser");
      await settledAnswer(app!, "the first answer");
      await waitForTitles((t) => t.length === 1, "the first session in Recent");
      await (await find(`${sidebar} [data-testid="sidebar-new-chat"]`)).click();
      await waitFor(async () => (await count(app!, '[data-testid="message"]')) === 0, { what: "an empty conversation" });
      await send(app!, "second conversation about the tests");
      await settledAnswer(app!, "the second answer");
      // Both began in the stand-in's one fixed minute: the second is numbered.
      expect(await waitForTitles((t) => t.length === 2, "two sessions in Recent")).toEqual([
        "Session 01-31 09:45 · #2",
        "Session 01-31 09:45",
      ]);
      const [second, first] = await sessionNames();

      const search = await find(`${sidebar} [data-testid="session-search"]`);
      await search.sendKeys("#2");
      await waitForTitles((t) => t.length === 1 && t[0] === "Session 01-31 09:45 · #2", "the search to narrow Recent");
      expect(await lastText(app!, '[data-testid="session-count"]')).toBe("1");
      await clearAndType(search, "");
      await waitForTitles((t) => t.length === 2, "the search cleared");

      // Renamed in place: the field, Enter, and the agent's new list.
      await (await (await rowWithButtons(first)).findElement(By.css('[data-testid="session-rename"]'))).click();
      const field = await find(`${sidebar} [data-testid="session-rename-input"]`);
      await field.sendKeys("Parser notes", Key.ENTER);
      await waitForTitles((t) => t.includes("Parser notes"), "the renamed session");
      expect(wire()).toContainEqual({ tabId: "tab-1", cmd: "session_rename", name: first, title: "Parser notes" });

      // Deleted through its popover.
      await (await (await rowWithButtons(second)).findElement(By.css('[data-testid="session-delete"]'))).click();
      const popover = await find('[data-testid="delete-popover"]');
      expect(await popover.getAttribute("textContent")).toContain("Session 01-31 09:45 · #2");
      await (await find('[data-testid="delete-confirm"]')).click();
      expect(await waitForTitles((t) => t.length === 1, "the deleted session gone")).toEqual(["Parser notes"]);
      expect(wire()).toContainEqual({ tabId: "tab-1", cmd: "session_delete", name: second });

      // The other one opened: its messages come back, its row marked.
      await (await find(`${sidebar} [data-session="${first}"] .session-open`)).click();
      await waitFor(async () => (await lastText(app!, '[data-kind="user"] .user-text')) === "first conversation about the parser", {
        what: "the opened session's messages",
      });
      expect(await (await find(`${sidebar} [data-session="${first}"]`)).getAttribute("aria-current")).toBe("true");
      expect(await lastText(app!, '[data-testid="main-head"] .main-head-title')).toBe("Parser notes");
      await paintedScreenshot(app!, "sidebar-sessions");
    }));

  it("lists the sample apps, imports a picked file, then every sample", () =>
    shot("import", async () => {
      const before = (await titles()).length;
      // A file outside every tool's store, picked with Browse in the system's file dialog.
      const picked = join(home.root, "downloads", "midnight-test.jsonl");
      mkdirSync(join(home.root, "downloads"), { recursive: true });
      copyFileSync(join(home.sim, "external", ".claude", "projects", "-home-user-demo", "8b7d0e44-flaky-test.jsonl"), picked);

      await (await find(`${sidebar} [data-testid="sidebar-import"]`)).click();
      const apps = async () =>
        app!.driver.executeScript<string[]>(
          "return Array.from(document.querySelectorAll('[data-testid=\"import-app\"]'), (el) => el.textContent)",
        );
      await waitFor(async () => (await apps()).length === 2, { what: "the sample apps" });
      expect(await apps()).toEqual(["Claude3 sessions · imports all", "Codex2 sessions · imports all"]);
      await paintedScreenshot(app!, "sidebar-import-detected");

      await (await find('[data-testid="import-mode-custom"]')).click();
      await (await find('[data-testid="import-browse"]')).click();
      await chooseInFileDialog("Import session", picked);
      const path = await find('[data-testid="import-path"]');
      await waitFor(async () => (await path.getAttribute("value")) === picked, { what: "the picked path in the field" });
      await (await find('[data-testid="import-name"]')).sendKeys("midnight");
      await (await find('[data-testid="import-confirm"]')).click();
      await waitForTitles((t) => t.includes("Why does the date test fail at midnight?"), "the imported file in Recent");
      expect(wire()).toContainEqual({ tabId: "tab-1", cmd: "session_import", source: "claude", path: picked, name: "midnight" });

      await (await find(`${sidebar} [data-testid="sidebar-import"]`)).click();
      await waitFor(async () => (await apps()).length === 2, { what: "the sample apps again" });
      await (await find('[data-testid="import-continue"]')).click();
      // One Claude sample is damaged on purpose.
      await waitFor(async () => (await lastText(app!, '[data-kind="status"]')) === "Imported 4 session(s), skipped 0, failed 1.", {
        what: "the import's result line",
      });
      await waitForTitles((t) => t.length === before + 5, "every imported session in Recent");
    }));
});

describe("the workspace switcher", () => {
  it("moves the tab to a folder picked with Browse, and lists it among the recent ones", () =>
    shot("workspace", async () => {
      await (await find(`${sidebar} [data-testid="sidebar-workspace"]`)).click();
      const rows = async () =>
        app!.driver.executeScript<string[]>(
          "return Array.from(document.querySelectorAll(arguments[0] + ' [data-testid=\"workdir-row\"]'), (el) => el.dataset.path)",
          VISIBLE_TAB,
        );
      expect(await rows()).toEqual([workspace]);
      await paintedScreenshot(app!, "sidebar-workdir");
      await (await find('[data-testid="workdir-browse"]')).click();
      await chooseInFileDialog("Switch workspace", otherWorkspace);
      // The agent announces the move: the sidebar, the tab bar and the (empty) Recent list of the new folder follow.
      await waitFor(async () => (await lastText(app!, '[data-testid="sidebar-workspace-name"]')) === "other-project", {
        what: "the sidebar to show the new workspace",
      });
      expect(await lastText(app!, ".tab.is-focused .tab-label")).toBe("other-project");
      await waitFor(async () => (await titles()).length === 0, { what: "the new folder's empty session list" });
      expect(wire()).toContainEqual({ tabId: "tab-1", cmd: "settings_save", workspaceDir: otherWorkspace });

      await app!.driver.actions().keyDown(Key.CONTROL).sendKeys("o").keyUp(Key.CONTROL).perform();
      await waitFor(async () => (await rows()).length === 2, { what: "two recent workspaces" });
      expect(await rows()).toEqual([otherWorkspace, workspace]);
      expect(await count(app!, '[data-testid="workdir-row"].is-current')).toBe(1);
      await (await find('[data-testid="workdir-search"]')).sendKeys(Key.ESCAPE);
      await waitFor(async () => (await count(app!, '[data-testid="workdir-pop"]')) === 0, { what: "the switcher to close" });
    }));
});

/** Resizes the window (WebDriver's window rect) and waits for the page to see the new width. */
async function windowWidth(width: number, height: number): Promise<void> {
  await app!.driver.manage().window().setRect({ width, height });
  await waitFor(async () => Math.abs((await app!.driver.executeScript<number>("return window.innerWidth")) - width) <= 2, {
    what: `a window ${width} px wide`,
  });
}

async function panels(): Promise<{ sidebar: string; context: string; side: string }> {
  return app!.driver.executeScript<{ sidebar: string; context: string; side: string }>(
    `const tab = document.querySelector(arguments[0]);
     return { sidebar: tab.dataset.sidebarCollapsed, context: tab.dataset.contextCollapsed, side: tab.style.getPropertyValue("--side-width") };`,
    VISIBLE_TAB,
  );
}

describe("the layout", () => {
  it.each([
    ["dark", "graphite"],
    ["light", "porcelain"],
  ] as const)("folds by stage at three widths in the %s style", (theme, style) =>
    shot(`stages-${theme}`, async () => {
      if (theme === "light") await useTheme(app!, theme, style);
      for (const [stage, width, sidebar, context] of [
        ["wide", 1240, "0", "0"],
        ["middle", 1000, "0", "1"],
        ["narrow", 700, "1", "1"],
      ] as const) {
        await windowWidth(width, 760);
        await waitFor(async () => {
          const p = await panels();
          return p.sidebar === sidebar && p.context === context;
        }, { what: `the ${stage} stage's panels` });
        await paintedScreenshot(app!, `sidebar-${theme}-${stage}`);
      }
      await windowWidth(1240, 760);
      await waitFor(async () => (await panels()).sidebar === "0" && (await panels()).context === "0", { what: "both panels back" });
      // The layout folded and unfolded them; the user's choices stay unwritten.
      expect(await app!.driver.executeScript("return [localStorage.getItem('veldrane.sideCollapsed'), localStorage.getItem('veldrane.ctxCollapsed')]")).toEqual([null, null]);
    }));

  it("keeps a column dragged wider after a restart", () =>
    shot("drag", async () => {
      await windowWidth(1240, 760);
      const start = parseFloat((await panels()).side);
      const handle = await find(`${VISIBLE_TAB} [data-testid="column-handle-side"]`);
      await app!.driver.actions().move({ origin: handle }).press().move({ origin: handle, x: 60, y: 0 }).pause(100).release().perform();
      await waitFor(async () => parseFloat((await panels()).side) === start + 60, { what: "the sidebar 60 px wider" });
      expect(await app!.driver.executeScript("return localStorage.getItem('veldrane.sideWidth')")).toBe(String(start + 60));

      await app!.close();
      app = await launch();
      await whenReady(app);
      expect(parseFloat((await panels()).side)).toBe(start + 60);
    }));
});
