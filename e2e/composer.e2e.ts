// The composer in the real app with the stand-in agent: @-mentions from the
// workspace's real files, a queued message leaving after the turn, "/effort max"
// applied and reported back by the agent, a pasted image saved by the real host,
// and files dropped on the window.
import { execFile } from "node:child_process";
import { existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { pathToFileURL } from "node:url";
import { promisify } from "node:util";
import { By, Key, type WebElement } from "selenium-webdriver";
import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import {
  fixturesDir,
  hostInvoke,
  inPage,
  installRecorder,
  launchApp,
  recorded,
  screenshot,
  screenshotDisplay,
  splashDone,
  waitFor,
  waitForEvent,
  type App,
} from "./support";

const run = promisify(execFile);

let app: App;
let workspace: string;

const VISIBLE_TAB = '[data-testid="tab-runtime"]:not([hidden])';
// The smallest valid PNG: one transparent pixel.
const PIXEL_PNG = Buffer.from(
  "89504e470d0a1a0a0000000d49484452000000010000000108060000001f15c4890000000d49444154789c6360000002000100e221bc330000000049454e44ae426082",
  "hex",
);

beforeAll(async () => {
  app = await launchApp({
    env: {
      VELDRANE_SIM_API_KEY: "sk-e2e-dummy-key",
      MESA_SHADER_CACHE_DISABLE: "true",
    },
    prepare: (home) => {
      // A workspace of our own, so the @ list shows files we know.
      workspace = join(home.root, "ws");
      mkdirSync(join(workspace, "src", "ui"), { recursive: true });
      mkdirSync(join(workspace, "docs"), { recursive: true });
      writeFileSync(join(workspace, "README.md"), "# Fixture\n");
      writeFileSync(join(workspace, "src", "main.ts"), "export {};\n");
      writeFileSync(join(workspace, "src", "ui", "composer.tsx"), "export {};\n");
      writeFileSync(
        join(home.sim, "tabs.json"),
        JSON.stringify({ nextNumber: 2, activeId: "tab-1", tabs: [{ id: "tab-1", workspaceDir: workspace }] }),
      );
    },
  });
  await splashDone(app);
  await installRecorder(app.driver, ["rpc:event"]);
  await waitFor(async () => (await input()).isEnabled(), { timeoutMs: 20_000, what: "the composer to take input" });
});

afterAll(async () => {
  await app?.close();
});

// Each test starts from an empty draft, whatever the one before left behind.
beforeEach(async () => {
  if (app) await clearDraft();
});

async function visible(selector: string): Promise<WebElement> {
  return app.driver.findElement(By.css(`${VISIBLE_TAB} ${selector}`));
}

async function all(selector: string): Promise<WebElement[]> {
  return app.driver.findElements(By.css(`${VISIBLE_TAB} ${selector}`));
}

const input = () => visible('[data-testid="composer-input"]');
const draft = async () => (await (await input()).getAttribute("value")) ?? "";
const rowTexts = async (testId: string) => Promise.all((await all(`[data-testid="${testId}"]`)).map((r) => r.getText()));
/** Text content, which (unlike WebDriver's rendered text) does not depend on ellipsis cuts. */
const textsOf = async (selector: string) =>
  app.driver.executeScript<string[]>(
    "return Array.from(document.querySelectorAll(arguments[0] + ' ' + arguments[1])).map((c) => c.textContent);",
    VISIBLE_TAB,
    selector,
  );
const chipLabels = () => textsOf(".composer-chip__label");
const queuedTexts = () => textsOf('[data-testid="queued-send"]');

/** Empties the draft the way a user would, and closes any popup. */
async function clearDraft(): Promise<void> {
  const field = await input();
  await field.sendKeys(Key.chord(Key.CONTROL, "a"), Key.BACK_SPACE);
  await waitFor(async () => (await draft()) === "", { what: "an empty draft" });
  if ((await all('[data-testid^="composer-popup-"]')).length > 0) await field.sendKeys(Key.ESCAPE);
}

async function userTexts(): Promise<string[]> {
  return app.driver.executeScript(
    `return Array.from(document.querySelectorAll(arguments[0] + ' [data-testid="message"][data-kind="user"]'))
       .map((el) => el.textContent);`,
    VISIBLE_TAB,
  );
}

/** The agent's events as the page received them, parsed. */
async function agentEvents(): Promise<Record<string, unknown>[]> {
  const payloads = await recorded<{ data: string }>(app.driver, "rpc:event");
  return payloads.flatMap((p) => {
    try {
      return [JSON.parse(p.data) as Record<string, unknown>];
    } catch {
      return [];
    }
  });
}

async function withShot<T>(name: string, body: () => Promise<T>): Promise<T> {
  try {
    return await body();
  } catch (e) {
    await screenshot(app.driver, `composer-${name}-failed`);
    throw e;
  }
}

describe("the composer in the real app", () => {
  it("lists the workspace's real files after @ and inserts the picked one as a mention", () =>
    withShot("mention", async () => {
      const field = await input();
      await field.sendKeys("explain @");
      await waitFor(async () => (await rowTexts("mention-row")).some((t) => t.startsWith("README.md")), {
        what: "the workspace's files in the @ list",
      });
      const names = (await rowTexts("mention-row")).map((t) => t.split("\n")[0]);
      expect(names).toEqual(expect.arrayContaining(["docs/", "src/", "README.md"]));

      // Into a folder with Tab, then its real children.
      await field.sendKeys("sr");
      await waitFor(async () => (await rowTexts("mention-row")).some((t) => t.startsWith("src/")), { what: "src/" });
      await field.sendKeys(Key.TAB);
      await waitFor(async () => (await rowTexts("mention-row")).some((t) => t.startsWith("src/main.ts")), {
        what: "the children of src/",
      });
      expect(await draft()).toBe("explain @src/");
      const rows = await rowTexts("mention-row");
      expect(rows[0]).toContain("..");
      await screenshot(app.driver, "composer-mention-popup");

      await field.sendKeys("mai");
      await waitFor(async () => (await rowTexts("mention-row")).some((t) => t.startsWith("src/main.ts")), {
        what: "src/main.ts alone",
      });
      // The parent entry is first; the file follows it.
      await field.sendKeys(Key.ARROW_DOWN, Key.ENTER);
      await waitFor(async () => (await draft()) === "explain @src/main.ts ", { what: "the mention in the draft" });
      expect(await all('[data-testid="composer-popup-at"]')).toHaveLength(0);
      expect(await chipLabels()).toEqual(["src/main.ts"]);
    }));

  it("/effort max applies the effort and the agent reports it; the slash list picks another", () =>
    withShot("effort", async () => {
      const field = await input();
      const reported = async (effort: string) =>
        (await agentEvents()).some((e) => e.type === "$settings" && e.reasoningEffort === effort);
      // Typed and sent: the space closes the list, and send applies the settings command.
      await field.sendKeys("/effort max");
      expect(await all('[data-testid="composer-popup-slash"]')).toHaveLength(0);
      await field.sendKeys(Key.ENTER);
      await waitFor(() => reported("max"), { what: "$settings with the effort max" });
      await waitFor(async () => (await (await visible('[data-testid="model-pill-effort"]')).getText()) === "max", {
        what: "the pill to show max",
      });
      expect(await draft()).toBe("");
      expect(await userTexts()).toEqual([]);

      // Picked from the list: /effort low, medium, high, max; the second row is medium.
      await field.sendKeys("/effort");
      await waitFor(async () => (await rowTexts("slash-row")).length === 4, { what: "the four effort commands" });
      await screenshot(app.driver, "composer-slash-popup");
      await field.sendKeys(Key.ARROW_DOWN, Key.ENTER);
      await waitFor(() => reported("medium"), { what: "$settings with the effort medium" });
      expect(await draft()).toBe("");
      expect(await chipLabels()).toEqual(["effort medium"]);
      expect(await userTexts()).toEqual([]);
    }));

  it("a message typed while the agent works waits in the queue and leaves after the turn", () =>
    withShot("queue", async () => {
      const field = await input();
      // "choice" makes the agent wait for an answer, so the tab stays busy.
      await field.sendKeys("choice", Key.ENTER);
      await waitFor(async () => (await all('[data-testid="composer-stop"]')).length > 0, { what: "the busy tab" });
      await field.sendKeys("queued first", Key.ENTER);
      await field.sendKeys("queued second", Key.ENTER);
      await waitFor(async () => (await queuedTexts()).join() === "queued first,queued second", {
        what: "two queued messages",
      });
      expect(await (await visible('[data-testid="composer-queue"]')).getText()).toContain("queued 2");
      await screenshot(app.driver, "composer-queued");

      // The cross takes the first one out; the other stays.
      const chips = await all('[data-testid="queued-send"]');
      await (await chips[0].findElement(By.css("button"))).click();
      await waitFor(async () => (await queuedTexts()).join() === "queued second", { what: "one left" });

      await (await visible('[data-testid="composer-stop"]')).click();
      await waitFor(async () => (await userTexts()).includes("queued second"), {
        timeoutMs: 20_000,
        what: "the queued message to be sent",
      });
      await waitFor(async () => (await all('[data-testid="composer-send"]')).length > 0, {
        timeoutMs: 20_000,
        what: "the turn of the queued message to end",
      });
      expect(await all('[data-testid="queued-send"]')).toHaveLength(0);
      expect(await userTexts()).toEqual(["choice", "queued second"]);
    }));

  it("a pasted image is saved by the host and mentioned by its path", () =>
    withShot("paste", async () => {
      await (await input()).click();
      // A stub: the paste event is built here. WebKitGTK under Xvfb fires the
      // paste of a real Ctrl+V with an image on the X clipboard, but hands the
      // page no files or types, so the image cannot reach the composer that way.
      const dispatched = await inPage<boolean>(
        app.driver,
        `(bytes) => {
           const file = new File([new Uint8Array(bytes)], "shot.png", { type: "image/png" });
           const data = new DataTransfer();
           data.items.add(file);
           const field = document.querySelector(${JSON.stringify(`${VISIBLE_TAB} [data-testid="composer-input"]`)});
           const event = new ClipboardEvent("paste", { clipboardData: data, bubbles: true, cancelable: true });
           field.dispatchEvent(event);
           return event.defaultPrevented;
         }`,
        Array.from(PIXEL_PNG),
      );
      expect(dispatched).toBe(true);
      await waitFor(async () => /^@\S+\.png $/.test(await draft()), { what: "the pasted image's mention" });
      const path = (await draft()).trim().slice(1);
      expect(path.startsWith(join(app.home.tmp, "veldrane-pasted-images"))).toBe(true);
      expect(existsSync(path)).toBe(true);
      expect(readFileSync(path).equals(PIXEL_PNG)).toBe(true);
      expect(await chipLabels()).toEqual([path]);
    }));

  it("files dropped on the window become mentions relative to the workspace", () =>
    withShot("drop", async () => {
      // The host's drop event, as the window reports a drop; it travels the real event path.
      // A stub: the host's drag events are emitted here, to check the page's
      // side (veil, paths, mentions) apart from X; the next test drags for real.
      await hostInvoke(app.driver, "event.emit", { event: "window:drag-enter", payload: null });
      await waitFor(
        async () => (await app.driver.executeScript<string | undefined>("return document.body.dataset.dragOver")) === "1",
        { what: "the drop veil" },
      );
      // The veil is drawn over the whole window; the display shows it as the user sees it.
      await new Promise((r) => setTimeout(r, 300));
      screenshotDisplay("composer-drop-veil");
      await hostInvoke(app.driver, "event.emit", {
        event: "window:drop",
        payload: { paths: [workspace, join(workspace, "src", "ui", "composer.tsx"), "/etc/hosts"], x: 10, y: 10 },
      });
      await waitFor(async () => (await draft()) === "@. @src/ui/composer.tsx @/etc/hosts ", { what: "the dropped mentions" });
      expect(await app.driver.executeScript("return document.body.dataset.dragOver ?? null")).toBeNull();
    }));

  it("files dragged from another program onto the window are mentioned", () =>
    withShot("drag", async () => {
      // A tiny drag source drives the real pointer: the drop goes through X, GTK and the host.
      const helper = join(app.home.root, "drag-source");
      await run("sh", ["-c", 'cc "$0" $(pkg-config --cflags --libs gtk+-3.0 x11 xtst) -o "$1"', join(fixturesDir, "drag-source.c"), helper]);
      await installRecorder(app.driver, ["window:drag-enter", "window:drag-leave", "window:drop"]);
      await (await input()).sendKeys("compare");
      const at = await hostInvoke<{ x: number; y: number }>(app.driver, "window.innerPosition");
      const size = await hostInvoke<{ width: number; height: number }>(app.driver, "window.innerSize");
      const files = [join(workspace, "README.md"), join(workspace, "src", "main.ts")];
      await run(
        helper,
        [String(Math.round(at.x + size.width / 2)), String(Math.round(at.y + size.height / 3)), ...files.map((f) => pathToFileURL(f).href)],
        { env: app.env, timeout: 20_000 },
      );
      const drop = await waitForEvent<{ paths: string[] }>(app.driver, "window:drop");
      expect(drop.paths).toEqual(files);
      expect((await recorded(app.driver, "window:drag-enter")).length).toBeGreaterThan(0);
      await waitFor(async () => (await draft()) === "compare @README.md @src/main.ts ", { what: "the dragged files' mentions" });
      expect(await app.driver.executeScript("return document.body.dataset.dragOver ?? null")).toBeNull();
    }));
});
