// Paths in agent text, clicked in the real app with no editor configured: a
// workspace file goes to its default application at once; a file elsewhere
// (here /etc/passwd) opens nothing until the user has confirmed the question
// that names it. A stand-in default application writes down what it is asked
// to open, so the test sees what reached the system.
import { By } from "selenium-webdriver";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { screenshot, screenshotDisplay, waitFor, type App } from "./support";
import { installStandInOpener, opened } from "./support/stand-in-opener";
import { launchOnWorkspace, send, settledAnswer, VISIBLE_TAB } from "./thread-driver";

let app: App;
let workspace: string;

beforeAll(async () => {
  ({ app, workspace } = await launchOnWorkspace({}, installStandInOpener));
  // The stand-in agent quotes the message in its answer's heading, links and all.
  await send(app, "see [the password file](/etc/passwd) and [the readme](README.md)");
  await settledAnswer(app, "the answer with the links");
});

afterAll(async () => {
  await app?.close();
});

async function clickLink(text: string): Promise<void> {
  const links = await app.driver.findElements(By.css(`${VISIBLE_TAB} [data-kind="assistant"] a.md-link`));
  for (const link of links) {
    if ((await link.getText()) === text) return link.click();
  }
  throw new Error(`no link "${text}" in the answer`);
}

const dialog = () => app.driver.findElements(By.css('[data-testid="confirm-dialog"]'));

describe("links to files in agent text", () => {
  it("a link to /etc/passwd opens nothing and asks first, naming the file", async () => {
    await clickLink("the password file");
    await waitFor(async () => (await dialog()).length === 1, { what: "the confirmation" });
    const [box] = await dialog();
    expect(await box!.getAttribute("textContent")).toContain("/etc/passwd is not in this tab's workspace.");
    await screenshot(app.driver, "links-confirm-outside");
    screenshotDisplay("links-confirm-outside-display");

    await (await app.driver.findElement(By.css('[data-testid="confirm-cancel"]'))).click();
    await waitFor(async () => (await dialog()).length === 0, { what: "the confirmation to close" });
    // Time for an opener that was started anyway to write its line.
    await new Promise((r) => setTimeout(r, 1000));
    expect(opened(app.home)).toEqual([]);
  });

  it("a link to a workspace file opens at once", async () => {
    await clickLink("the readme");
    await waitFor(() => opened(app.home).length > 0, { what: "the opener to run" });
    expect(opened(app.home)).toEqual([join(workspace, "README.md")]);
    expect(await dialog()).toEqual([]);
  });
});
