// The first start of a person's app: no key stored yet. The tab shows the
// setup view; the key typed there reaches the agent, which stores it privately
// and reports ready; the conversation then works, and the next start goes
// straight to it.
import { cpSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { By } from "selenium-webdriver";
import { afterAll, afterEach, describe, expect, it } from "vitest";
import { launchApp, screenshot, splashDone, waitFor, type App, type AppHome } from "./support";
import { composer, paintedScreenshot, send, settledAnswer, VISIBLE_TAB, whenReady } from "./thread-driver";

const KEY = "sk-first-run-e2e-0123456789";
let app: App | undefined;
// Outlives each app's private home: the workspace, and the agent's data between the two starts.
const scratch = mkdtempSync(join(tmpdir(), "veldrane-first-run-"));
const workspace = join(scratch, "project");
const savedAgentData = join(scratch, "agent-data");

afterEach(async () => {
  await app?.close();
  app = undefined;
});

afterAll(() => rmSync(scratch, { recursive: true, force: true }));

function onWorkspace(home: AppHome): void {
  mkdirSync(workspace, { recursive: true });
  writeFileSync(
    join(home.sim, "tabs.json"),
    JSON.stringify({ nextNumber: 2, activeId: "tab-1", tabs: [{ id: "tab-1", workspaceDir: workspace }] }),
  );
}

/** Every file below `dir` whose text holds `needle`. */
function filesHolding(dir: string, needle: string): string[] {
  const found: string[] = [];
  for (const entry of readdirSync(dir, { withFileTypes: true, recursive: true })) {
    if (!entry.isFile()) continue;
    const file = join(entry.parentPath, entry.name);
    if (readFileSync(file, "latin1").includes(needle)) found.push(file);
  }
  return found;
}

describe("first run", () => {
  it("asks for the key, starts the conversation with it, and remembers it at the next start", async () => {
    let home: AppHome | undefined;
    app = await launchApp({
      env: { MESA_SHADER_CACHE_DISABLE: "true" },
      prepare: (h) => {
        home = h;
        onWorkspace(h);
      },
    });
    try {
      const setup = `${VISIBLE_TAB} [data-testid="setup"]`;
      await waitFor(async () => (await app!.driver.findElements(By.css(setup))).length === 1, {
        timeoutMs: 20_000,
        what: "the setup view",
      });
      await splashDone(app!);
      expect(await app.driver.findElement(By.css(`${setup} .setup-path`)).getAttribute("title")).toBe(workspace);
      const submit = await app.driver.findElement(By.css(`${setup} .setup-submit`));
      expect(await submit.getText()).toBe("Save & start");
      // Nothing typed, or only spaces: nothing to save.
      expect(await submit.isEnabled()).toBe(false);
      const field = await app.driver.findElement(By.css(`${setup} .setup-key`));
      await field.sendKeys("   ");
      expect(await submit.isEnabled()).toBe(false);
      await field.sendKeys(KEY);
      expect(await field.getAttribute("type")).toBe("password");
      await screenshot(app.driver, "first-run-setup");
      await submit.click();

      await whenReady(app);
      expect(await app.driver.findElements(By.css(setup))).toHaveLength(0);
      // The key is gone from the page, and only the agent's private store holds it.
      expect(await app.driver.executeScript<string>("return document.documentElement.outerHTML")).not.toContain(KEY);
      const stored = filesHolding(home!.root, KEY);
      expect(stored).toHaveLength(1);
      expect(statSync(stored[0]).mode & 0o077).toBe(0);

      await send(app, "hello");
      const answer = await settledAnswer(app, "the first answer");
      expect((await answer.getText()).length).toBeGreaterThan(0);
      await paintedScreenshot(app, "first-run-answer");
      cpSync(home!.sim, savedAgentData, { recursive: true });
    } catch (e) {
      await screenshot(app.driver, "first-run-failed");
      throw e;
    }
    await app.close();
    app = undefined;

    // The next start: straight to the conversation, no setup.
    app = await launchApp({
      env: { MESA_SHADER_CACHE_DISABLE: "true" },
      prepare: (h) => cpSync(savedAgentData, h.sim, { recursive: true }),
    });
    try {
      await whenReady(app);
      expect(await app.driver.findElements(By.css(`${VISIBLE_TAB} [data-testid="setup"]`))).toHaveLength(0);
      expect(await (await composer(app)).isEnabled()).toBe(true);
    } catch (e) {
      await screenshot(app.driver, "first-run-second-start-failed");
      throw e;
    }
  });
});
