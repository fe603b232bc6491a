// Screenshots of the app for a look after a run: e2e/artifacts/<name>.png.
import { execFileSync } from "node:child_process";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import type { WebDriver } from "selenium-webdriver";
import { artifactsDir } from "./paths";

/** The web view's content as WebDriver sees it. Answers the file's path. */
export async function screenshot(driver: WebDriver, name: string): Promise<string> {
  mkdirSync(artifactsDir, { recursive: true });
  const file = join(artifactsDir, `${name}.png`);
  writeFileSync(file, Buffer.from(await driver.takeScreenshot(), "base64"));
  return file;
}

/** The whole display, window frame and all (needs ImageMagick's import). Answers the file's path. */
export function screenshotDisplay(name: string): string {
  mkdirSync(artifactsDir, { recursive: true });
  const file = join(artifactsDir, `${name}.png`);
  execFileSync("import", ["-window", "root", file]);
  return file;
}
