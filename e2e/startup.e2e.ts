// Start-up of the real app with the stand-in agent: the tab the agent
// announces shows in the tab bar, and an agent that cannot be started shows
// the failure screen, from which Retry recovers once the agent is there.
import { chmodSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { By } from "selenium-webdriver";
import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import { launchApp, repoRoot, screenshot, splashDone, waitFor, type App } from "./support";

// The agent's working directory becomes its first tab's workspace, so a
// launcher script that changes into a known folder gives a known tab label.
let scratch: string;
let workspace: string;

beforeAll(() => {
  scratch = mkdtempSync(join(tmpdir(), "veldrane-startup-"));
  workspace = join(scratch, "demo-app");
  mkdirSync(workspace);
});

afterAll(() => rmSync(scratch, { recursive: true, force: true }));

function writeLauncher(path: string): void {
  writeFileSync(
    path,
    `#!/bin/sh\ncd '${workspace}' || exit 1\nexec node '${join(repoRoot, "agent-sim/dist/index.js")}' desktop\n`,
  );
  chmodSync(path, 0o755);
}

let app: App | undefined;

afterEach(async () => {
  await app?.close();
  app = undefined;
});

// No shader cache: the web process could still be writing it while the private home is removed.
const launch = (cli: string) =>
  launchApp({ cli, env: { VELDRANE_SIM_API_KEY: "sk-e2e-dummy-key", MESA_SHADER_CACHE_DISABLE: "true" } });

interface TabInfo {
  label: string;
  title: string;
  selected: string | null;
}

async function tabs(app: App): Promise<TabInfo[]> {
  return app.driver.executeScript(
    `return Array.from(document.querySelectorAll('[data-testid="tab-runtime"]:not([hidden]) .tabbar-tabs [role="tab"]')).map((el) => ({
       label: el.querySelector(".tab-label").textContent, title: el.title, selected: el.getAttribute("aria-selected") }));`,
  );
}

async function waitForWorkspaceTab(app: App): Promise<void> {
  await waitFor(async () => (await tabs(app)).length > 0, { timeoutMs: 20_000, what: "the agent's first tab" });
  expect(await tabs(app)).toEqual([{ label: "demo-app", title: workspace, selected: "true" }]);
}

describe("start-up", () => {
  it("shows the tab the agent announces, labelled with its workspace folder", async () => {
    const launcher = join(scratch, "agent-ok.sh");
    writeLauncher(launcher);
    app = await launch(launcher);
    try {
      await waitForWorkspaceTab(app);
      // The tab is live: the agent reported it ready, so the composer takes input.
      const input = await app.driver.findElement(By.css('[data-testid="tab-runtime"]:not([hidden]) [data-testid="composer-input"]'));
      await waitFor(() => input.isEnabled(), { what: "the tab to be ready" });
      expect(await app.driver.findElements(By.css('[data-testid="startup-failure"]'))).toHaveLength(0);
      await splashDone(app);
      await screenshot(app.driver, "startup-tab");
    } catch (e) {
      await screenshot(app.driver, "startup-tab-failed");
      throw e;
    }
  });

  it("shows the failure screen for a missing agent program, and Retry recovers once it exists", async () => {
    // Discovery reads VELDRANE_CLI at every spawn, so the same path can fail first and work later.
    const launcher = join(scratch, "agent-later.sh");
    app = await launch(launcher);
    try {
      const failure = By.css('[data-testid="startup-failure"]');
      await waitFor(async () => (await app!.driver.findElements(failure)).length > 0, {
        timeoutMs: 20_000,
        what: "the start-up failure screen",
      });
      const screen = await app.driver.findElement(failure);
      // Announced to assistive technology as an alert, heading and all.
      const alert = await screen.findElement(By.css('[role="alert"]'));
      expect(await alert.findElement(By.css("h1")).getText()).toBe("Veldrane could not start");
      const details = await app.driver.findElement(By.css('[data-testid="startup-failure-details"]'));
      expect(await details.getAttribute("textContent")).toMatch(/^spawn: \S/);
      expect(await tabs(app)).toEqual([]);
      // The splash lies over everything at start; Retry is pressed once it is gone.
      await splashDone(app);
      await screenshot(app.driver, "startup-failure");

      writeLauncher(launcher);
      await app.driver.findElement(By.xpath('//button[normalize-space()="Retry"]')).click();
      await waitForWorkspaceTab(app);
      expect(await app.driver.findElements(failure)).toHaveLength(0);
      await screenshot(app.driver, "startup-retried");
    } catch (e) {
      await screenshot(app.driver, "startup-failure-failed");
      throw e;
    }
  });
});
