// Updating an installed copy for real: release tarballs made by
// scripts/package.sh from the development build (the running version) and
// from build/test-helpers/veldrane-next (the next minor version), signed with
// a key made by the minisign tool and served from 127.0.0.1. The first
// manifest address answers garbage, so the second one is used.
import { createHash } from "node:crypto";
import { mkdtempSync, readdirSync, readFileSync, readlinkSync, writeFileSync } from "node:fs";
import { basename, dirname, join } from "node:path";
import { By, type WebDriver } from "selenium-webdriver";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { hostInvoke, isAlive, screenshot, waitFor } from "./support";
import {
  currentProgram,
  currentVersion,
  installTarball,
  makeWorkbench,
  nextProgram,
  nextVersion,
  packageRelease,
  startInstalled,
  startReleaseServer,
  type ReleaseServer,
  type Workbench,
} from "./support/release";

let bench: Workbench;
let server: ReleaseServer;
let oldTarball: string;
let newTarball: string;
let manifest: { version: string; platforms: Record<string, { url: string; signature: string }> };

beforeAll(async () => {
  bench = makeWorkbench();
  server = await startReleaseServer();
  oldTarball = packageRelease(bench, currentProgram, currentVersion);
  newTarball = packageRelease(bench, nextProgram, nextVersion, { sign: true, baseUrl: server.url });
  manifest = JSON.parse(readFileSync(join(dirname(newTarball), "latest.json"), "utf8"));
}, 240_000);

afterAll(async () => {
  await server?.close();
  bench?.remove();
});

function publish(release: typeof manifest, packageRoute: { file?: string; body?: Buffer }): void {
  server.routes.set("/broken/latest.json", { body: "<html><body>502 Bad Gateway</body></html>" });
  server.routes.set("/latest.json", { body: JSON.stringify(release) });
  // A few seconds for the package: the progress is there to see, as over a real network.
  server.routes.set(`/${basename(newTarball)}`, { ...packageRoute, throttleBytesPerSecond: 700_000 });
}

const updaterEnv = () => ({
  VELDRANE_UPDATE_ENDPOINTS: `${server.url}/broken/latest.json ${server.url}/latest.json`,
  VELDRANE_UPDATE_PUBKEY: bench.pubkeySetting,
});

function install(name: string): string {
  // Blanks in the path: the copy runs from any folder. A folder of its own for each try.
  const folder = join(mkdtempSync(join(bench.root, `${name}-`)), "My Apps", "veldrane");
  installTarball(oldTarball, folder);
  return folder;
}

const sha256 = (file: string) => createHash("sha256").update(readFileSync(file)).digest("hex");

const overlayText = (driver: WebDriver, part: "title" | "status" | "detail") =>
  driver.executeScript<string>(`return document.querySelector(".update-overlay-${part}")?.textContent ?? ""`);

/** The splash lies above the overlay for its first moments. */
async function splashGone(driver: WebDriver): Promise<void> {
  await waitFor(
    async () =>
      (await driver.executeScript<string | null>("return sessionStorage.getItem('veldrane.splash.shown')")) === "1" &&
      (await driver.findElements(By.css(".splash"))).length === 0,
    { timeoutMs: 20_000, what: "the splash to end" },
  );
}

async function offered(driver: WebDriver, from: string, to: string): Promise<void> {
  await waitFor(async () => (await overlayText(driver, "title")) === `New version available · ${from} → ${to}`, {
    timeoutMs: 30_000,
    what: "the update overlay",
  });
}

describe("updating an installed copy", () => {
  it("offers the newer release at start, installs it with progress and restarts into it", async () => {
    const folder = install("good");
    // Once the package is out, the server offers a release after it, so the
    // restarted copy tells in its own overlay which version it is.
    const later = { ...manifest, version: "99.0.0" };
    publish(manifest, { file: newTarball });
    const app = await startInstalled(join(folder, "veldrane"), updaterEnv());
    try {
      let driver = await app.connect();
      await offered(driver, currentVersion, nextVersion);
      expect(server.hits.get("/broken/latest.json")).toBeGreaterThanOrEqual(1);
      expect(await overlayText(driver, "status")).toBe("Click to install & restart");
      await splashGone(driver);

      // Every status line the page shows, recorded in the page as it changes.
      await driver.executeScript(`
        const seen = (window.__updateStatuses = []);
        const record = () => {
          const status = document.querySelector(".update-overlay-status")?.textContent ?? "";
          const bar = document.querySelector(".update-overlay-bar") !== null;
          if (seen.at(-1)?.status !== status) seen.push({ status, bar });
        };
        new MutationObserver(record).observe(document.body, { subtree: true, childList: true, characterData: true });
        record();`);
      await driver.findElement(By.css(".update-overlay-install")).click();
      // Read them until the program is replaced under the session.
      let statuses: { status: string; bar: boolean }[] = [];
      let laterPublished = false;
      await waitFor(
        async () => {
          try {
            statuses = await driver.executeScript<typeof statuses>("return window.__updateStatuses");
          } catch {
            return true;  // the session went with the old program
          }
          if (!laterPublished && statuses.some((s) => s.status.startsWith("Downloading"))) {
            laterPublished = true;
            server.routes.set("/latest.json", { body: JSON.stringify(later) });
            await screenshot(driver, "update-downloading").catch(() => "");
          }
          return false;
        },
        { timeoutMs: 90_000, intervalMs: 200, what: "the restart" },
      );
      const texts = statuses.map((s) => s.status);
      const downloading = statuses.filter((s) => /^Downloading · .+ \/ .+ \(\d+%\)$/.test(s.status));
      expect(texts[0]).toBe("Click to install & restart");
      expect(texts[1]).toBe("Installing…");
      expect(downloading.length, texts.join("\n")).toBeGreaterThanOrEqual(3);
      expect(downloading.every((s) => s.bar)).toBe(true);
      expect(texts).not.toContain("Installation failed");

      driver = await app.connect(60_000);
      expect(isAlive(app.pid)).toBe(true);
      expect(await hostInvoke(driver, "app.getVersion")).toBe(nextVersion);
      await offered(driver, nextVersion, "99.0.0");
      await screenshot(driver, "update-restarted");
      // The same process, now running the new program from the same folder.
      expect(readlinkSync(`/proc/${app.pid}/exe`)).toBe(join(folder, "bin/veldrane"));
      expect(JSON.parse(readFileSync(join(folder, "install.json"), "utf8")).version).toBe(nextVersion);
      expect(readdirSync(dirname(folder))).toEqual(["veldrane"]);
    } finally {
      await app.stop();
    }
  }, 240_000);

  it("leaves the old version running when the package was tampered with", async () => {
    const folder = install("tampered");
    const program = join(folder, "bin/veldrane");
    const before = sha256(program);
    const tampered = readFileSync(newTarball);
    tampered[Math.floor(tampered.length / 2)] ^= 0x01;
    const tamperedFile = join(bench.root, "tampered.tar.gz");
    writeFileSync(tamperedFile, tampered);
    publish(manifest, { file: tamperedFile });

    const app = await startInstalled(join(folder, "veldrane"), updaterEnv());
    try {
      const driver = await app.connect();
      await offered(driver, currentVersion, nextVersion);
      await splashGone(driver);
      await driver.findElement(By.css(".update-overlay-install")).click();
      await waitFor(async () => (await overlayText(driver, "status")) === "Installation failed", {
        timeoutMs: 60_000,
        what: "the installation to fail",
      });
      expect(await overlayText(driver, "detail")).toContain("signature does not verify");
      await screenshot(driver, "update-refused");

      // Still the old program, in the same session, with Install ready again.
      expect(await hostInvoke(driver, "app.getVersion")).toBe(currentVersion);
      expect(await driver.findElement(By.css(".update-overlay-install")).isEnabled()).toBe(true);
      expect(sha256(program)).toBe(before);
      expect(JSON.parse(readFileSync(join(folder, "install.json"), "utf8")).version).toBe(currentVersion);
      expect(readdirSync(dirname(folder))).toEqual(["veldrane"]);
    } finally {
      await app.stop();
    }
  }, 180_000);
});
