// The start-up splash takes Enter and space while it shows; keys sent before
// it is done are lost. Its session flag is set once it is done (or was
// already set, when a reload skips it), so the flag and its absence together
// say the page behind it takes keys, even before the splash was first drawn.
import { By } from "selenium-webdriver";
import type { App } from "./app";
import { waitFor } from "./wait";

export async function splashDone(app: App, timeoutMs = 20_000): Promise<void> {
  await waitFor(
    async () =>
      (await app.driver.executeScript<string | null>("return sessionStorage.getItem('veldrane.splash.shown')")) === "1" &&
      (await app.driver.findElements(By.css(".splash"))).length === 0,
    { timeoutMs, what: "the splash to end" },
  );
}
