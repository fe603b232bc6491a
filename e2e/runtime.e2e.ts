// The tab runtime in the real app with the stand-in agent: a message and its
// streamed answer, a message typed while busy that leaves after the turn, and
// an export that the real host writes to disk.
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { By, Key, type WebElement } from "selenium-webdriver";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { inPage, launchApp, screenshot, splashDone, waitFor, type App } from "./support";

let app: App;

beforeAll(async () => {
  app = await launchApp({
    env: {
      VELDRANE_SIM_API_KEY: "sk-e2e-dummy-key",
      // The web process may still be writing its shader cache while the home folder is removed.
      MESA_SHADER_CACHE_DISABLE: "true",
    },
  });
  // The splash takes the keys that dismiss it (Enter, space) while it shows.
  await splashDone(app);
});

afterAll(async () => {
  await app?.close();
});

const VISIBLE_TAB = '[data-testid="tab-runtime"]:not([hidden])';

async function visible(selector: string): Promise<WebElement> {
  return app.driver.findElement(By.css(`${VISIBLE_TAB} ${selector}`));
}

async function messages(): Promise<{ kind: string; text: string; pending: string | null }[]> {
  return app.driver.executeScript(
    `return Array.from(document.querySelectorAll(arguments[0] + ' [data-testid="message"]')).map((el) => ({
       kind: el.dataset.kind,
       text: (el.querySelector(".user-text") ?? el).textContent,
       pending: el.getAttribute("data-pending") }));`,
    VISIBLE_TAB,
  );
}

async function userTexts(): Promise<string[]> {
  return (await messages()).filter((m) => m.kind === "user").map((m) => m.text);
}

/** Waits until the composer takes input (the tab is ready and idle) and sends `text` with Enter. */
async function type(text: string): Promise<void> {
  const input = await visible('[data-testid="composer-input"]');
  await waitFor(() => input.isEnabled(), { what: "the composer to take input" });
  await input.sendKeys(text, Key.ENTER);
}

async function exists(selector: string): Promise<boolean> {
  return (await app.driver.findElements(By.css(`${VISIBLE_TAB} ${selector}`))).length > 0;
}

async function settledAnswerTo(question: string): Promise<void> {
  await waitFor(
    async () =>
      (await messages()).some(
        (m) => m.kind === "assistant" && m.pending === "false" && m.text.includes(`Answer to: ${question}`),
      ) && (await exists('[data-testid="composer-send"]')),
    { timeoutMs: 20_000, what: `the settled answer to "${question}"` },
  );
}

describe("tab runtime in the real app", () => {
  it("sends a message and shows the streamed answer", async () => {
    try {
      await waitFor(() => exists('[data-testid="composer-input"]'), { timeoutMs: 20_000, what: "the first tab" });
      await type("hello there");
      await settledAnswerTo("hello there");
      expect(await userTexts()).toEqual(["hello there"]);
    } catch (e) {
      await screenshot(app.driver, "runtime-send");
      throw e;
    }
  });

  it("sends a message typed while busy after the turn ends", async () => {
    // "choice" makes the agent wait for an answer, so the tab stays busy.
    await type("choice");
    await waitFor(
      async () => (await messages()).some((m) => m.kind === "assistant" && m.text.includes("Before I start, one question.")),
      { timeoutMs: 20_000, what: "the agent to wait for a choice" },
    );
    expect(await exists('[data-testid="composer-stop"]')).toBe(true);

    const input = await visible('[data-testid="composer-input"]');
    await input.sendKeys("after the turn", Key.ENTER);
    await waitFor(() => exists('[data-testid="queued-send"]'), { what: "the queued message" });
    expect(await (await visible('[data-testid="queued-send"]')).getAttribute("title")).toBe("after the turn");
    expect(await userTexts()).toEqual(["hello there", "choice"]);

    // Stopping the turn ends it; the queued message then leaves by itself, and the
    // interrupted request comes back into the empty composer.
    await (await visible('[data-testid="composer-stop"]')).click();
    await settledAnswerTo("after the turn");
    expect(await userTexts()).toEqual(["hello there", "choice", "after the turn"]);
    expect(await exists('[data-testid="queued-send"]')).toBe(false);
    expect(await input.getAttribute("value")).toBe("choice");
  });

  it("exports the conversation to the Markdown file chosen in the save dialog", async () => {
    const target = join(app.home.root, "conversation.md");
    // A stub: the save dialog's answer. WebDriver cannot reach the native
    // dialog, so the call never reaches the host's dialog and the page
    // receives the chosen path as the host would answer it; the file itself
    // is written by the real host.
    await inPage(
      app.driver,
      `(path) => {
         window.__e2eSaveDialog = [];
         window.addEventListener("veldrane:call", (event) => {
           const call = JSON.parse(event.detail);
           if (call.name !== "dialog.save") return;
           event.stopImmediatePropagation();
           event.preventDefault();
           window.__e2eSaveDialog.push(call.args);
           setTimeout(() => document.dispatchEvent(new CustomEvent("veldrane:answer", {
             detail: JSON.stringify({ id: call.id, ok: true, value: path }) })));
         }, true);
       }`,
      target,
    );

    await (await visible('button[aria-label="More"]')).click();
    const row = await app.driver.findElement(
      By.xpath(`//*[@data-testid="tab-runtime" and not(@hidden)]//*[@role="menuitem"][.//*[text()="Export Markdown"]]`),
    );
    await row.click();

    // The toast follows the write; it shows for 1600 ms only, so it is looked for first.
    await waitFor(
      async () =>
        app.driver.executeScript<boolean>(
          `return Array.from(document.querySelectorAll(arguments[0] + ' .toast')).some((el) => el.textContent === "Exported as Markdown file")`,
          VISIBLE_TAB,
        ),
      { intervalMs: 20, what: "the export toast" },
    );
    expect(existsSync(target)).toBe(true);
    const content = readFileSync(target, "utf8");
    expect(content.startsWith("### You\n\nhello there\n\n---\n\n### Veldrane\n\n## Answer to: hello there")).toBe(true);
    expect(content).toContain("### You\n\nafter the turn");
    expect(await app.driver.executeScript("return window.__e2eSaveDialog")).toEqual([
      { title: "Export conversation", defaultPath: "hello there.md", filters: [{ name: "Markdown", extensions: ["md"] }] },
    ]);
  });
});
