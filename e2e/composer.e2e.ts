// The composer in the real app with the stand-in agent: @-mentions from the
// workspace's real files, a queued message leaving after the turn, "/effort max"
// applied and reported back by the agent, a pasted image saved by the real host,
// and files dropped on the window.
import { existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { By, Key, type WebElement } from "selenium-webdriver";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { hostInvoke, inPage, installRecorder, launchApp, recorded, screenshot, waitFor, type App } from "./support";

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
  await waitFor(async () => (await app.driver.findElements(By.css(".splash"))).length === 0, {
    what: "the splash to end",
  });
  await installRecorder(app.driver, ["rpc:event"]);
  await waitFor(async () => (await input()).isEnabled(), { timeoutMs: 20_000, what: "the composer to take input" });
});

afterAll(async () => {
  await app?.close();
});

async function visible(selector: string): Promise<WebElement> {
  return app.driver.findElement(By.css(`${VISIBLE_TAB} ${selector}`));
}

async function all(selector: string): Promise<WebElement[]> {
  return app.driver.findElements(By.css(`${VISIBLE_TAB} ${selector}`));
}

const input = () => visible('[data-testid="composer-input"]');
const draft = async () => (await input()).getAttribute("value");
const rowTexts = async (testId: string) => Promise.all((await all(`[data-testid="${testId}"]`)).map((r) => r.getText()));
const chipLabels = async () => Promise.all((await all(".composer-chip__label")).map((c) => c.getText()));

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
      await clearDraft();
    }));

  it("/effort max from the slash list applies the effort, and the agent reports it", () =>
    withShot("effort", async () => {
      const field = await input();
      await field.sendKeys("/effort max");
      await waitFor(async () => (await rowTexts("slash-row")).length === 1, { what: "one matching command" });
      await screenshot(app.driver, "composer-slash-popup");
      await field.sendKeys(Key.ENTER);
      await waitFor(
        async () =>
          (await agentEvents()).some((e) => e.type === "$settings" && e.reasoningEffort === "max"),
        { what: "$settings with the effort max" },
      );
      expect(await (await visible('[data-testid="model-pill-effort"]')).getText()).toBe("max");
      expect(await draft()).toBe("");
      expect(await userTexts()).toEqual([]);
      const toast = await app.driver.findElements(By.css(`${VISIBLE_TAB} .toast`));
      if (toast.length > 0) expect(await toast[0].getText()).toContain("max");
    }));

  it("a message typed while the agent works waits in the queue and leaves after the turn", () =>
    withShot("queue", async () => {
      const field = await input();
      // "choice" makes the agent wait for an answer, so the tab stays busy.
      await field.sendKeys("choice", Key.ENTER);
      await waitFor(async () => (await all('[data-testid="composer-stop"]')).length > 0, { what: "the busy tab" });
      await field.sendKeys("queued first", Key.ENTER);
      await field.sendKeys("queued second", Key.ENTER);
      await waitFor(async () => (await rowTexts("queued-send")).length === 2, { what: "two queued messages" });
      expect(await (await visible('[data-testid="composer-queue"]')).getText()).toContain("queued 2");
      await screenshot(app.driver, "composer-queued");

      // The cross takes the first one out; the other stays.
      const chips = await all('[data-testid="queued-send"]');
      await (await chips[0].findElement(By.css("button"))).click();
      await waitFor(async () => (await rowTexts("queued-send")).join() === "queued second", { what: "one left" });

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
      await clearDraft();
    }));

  it("a pasted image is saved by the host and mentioned by its path", () =>
    withShot("paste", async () => {
      await (await input()).click();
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
      await clearDraft();
    }));

  it("files dropped on the window become mentions relative to the workspace", () =>
    withShot("drop", async () => {
      // The host's drop event, as the window reports a drop; it travels the real event path.
      await hostInvoke(app.driver, "event.emit", { event: "window:drag-enter", payload: null });
      await waitFor(
        async () => (await app.driver.executeScript<string | undefined>("return document.body.dataset.dragOver")) === "1",
        { what: "the drop veil" },
      );
      await screenshot(app.driver, "composer-drop-veil");
      await hostInvoke(app.driver, "event.emit", {
        event: "window:drop",
        payload: { paths: [workspace, join(workspace, "src", "ui", "composer.tsx"), "/etc/hosts"], x: 10, y: 10 },
      });
      await waitFor(async () => (await draft()) === "@. @src/ui/composer.tsx @/etc/hosts ", { what: "the dropped mentions" });
      expect(await app.driver.executeScript("return document.body.dataset.dragOver ?? null")).toBeNull();
      await clearDraft();
    }));
});
