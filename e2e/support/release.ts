// Releases for the update tests: install folders and signed packages made by
// scripts/package.sh from the development builds, a local release server, and
// an installed app started on its own (as a user starts it) and reached through
// WebDriver's --target, so the driver can find it again after it restarts.
import { execFileSync, spawn, type ChildProcess } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, rmSync, createReadStream, statSync } from "node:fs";
import { createServer, type Server } from "node:http";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { WebDriver } from "selenium-webdriver";
import { Executor, HttpClient } from "selenium-webdriver/http";
import { repoRoot } from "./paths";
import { isAlive } from "./processes";
import { freePort } from "./webdriver-server";
import { waitFor } from "./wait";

/**
 * The development build and the build of the next minor version (build/test-helpers/veldrane-next),
 * both the forms WebDriver may drive (--automation); each is installed as bin/veldrane.
 */
export const currentProgram = join(repoRoot, "build/bin/veldrane-automation");
export const nextProgram = join(repoRoot, "build/test-helpers/veldrane-next");
export const currentVersion: string = JSON.parse(readFileSync(join(repoRoot, "package.json"), "utf8")).version;
export const nextVersion = (() => {
  const [major, minor] = currentVersion.split(".").map(Number);
  return `${major}.${minor + 1}.0`;
})();
const platform = "linux-x86_64";

export interface Workbench {
  root: string;
  /** A minisign key pair made by the minisign tool: the files, and the public key as the updater's setting. */
  publicKeyFile: string;
  secretKeyFile: string;
  pubkeySetting: string;
  remove(): void;
}

export function makeWorkbench(): Workbench {
  const root = mkdtempSync(join(tmpdir(), "veldrane-release-"));
  const publicKeyFile = join(root, "release.pub");
  const secretKeyFile = join(root, "release.key");
  execFileSync("minisign", ["-G", "-W", "-f", "-p", publicKeyFile, "-s", secretKeyFile], { stdio: "ignore" });
  return {
    root,
    publicKeyFile,
    secretKeyFile,
    pubkeySetting: readFileSync(publicKeyFile).toString("base64"),
    remove: () => rmSync(root, { recursive: true, force: true }),
  };
}

/** Packages `program` as release `version` with scripts/package.sh; answers the tarball's path. */
export function packageRelease(
  bench: Workbench,
  program: string,
  version: string,
  { sign = false, baseUrl = "" }: { sign?: boolean; baseUrl?: string } = {},
): string {
  const out = join(bench.root, `packages-${version}`);
  const args = ["--program", program, "--version", version, "--no-deb", "--out", out];
  if (sign) args.push("--key", bench.secretKeyFile, "--pubkey", bench.publicKeyFile, "--base-url", baseUrl);
  execFileSync(join(repoRoot, "scripts/package.sh"), args, { stdio: ["ignore", "ignore", "inherit"] });
  return join(out, `veldrane-${version}-${platform}.tar.gz`);
}

/** Unpacks a release tarball into `folder` (which must not exist) as a user would. */
export function installTarball(tarball: string, folder: string): void {
  const unpacked = mkdtempSync(join(tmpdir(), "veldrane-unpack-"));
  execFileSync("tar", ["-xzf", tarball, "-C", unpacked]);
  mkdirSync(join(folder, ".."), { recursive: true });
  execFileSync("mv", [join(unpacked, tarball.split("/").pop()!.replace(/\.tar\.gz$/, "")), folder]);
  rmSync(unpacked, { recursive: true, force: true });
}

export interface ReleaseServer {
  url: string;
  /** What each path answers: a file (sent in throttled pieces), or fixed bytes. */
  routes: Map<string, { file?: string; body?: Buffer | string; throttleBytesPerSecond?: number }>;
  /** Requests so far, by path. */
  hits: Map<string, number>;
  close(): Promise<void>;
}

export async function startReleaseServer(): Promise<ReleaseServer> {
  const routes: ReleaseServer["routes"] = new Map();
  const hits = new Map<string, number>();
  const server: Server = createServer((request, response) => {
    const path = (request.url ?? "/").split("?")[0];
    hits.set(path, (hits.get(path) ?? 0) + 1);
    const route = routes.get(path);
    if (!route) {
      response.writeHead(404).end("not found");
      return;
    }
    if (route.body !== undefined) {
      response.writeHead(200, { "Content-Length": Buffer.byteLength(route.body) }).end(route.body);
      return;
    }
    const size = statSync(route.file!).size;
    response.writeHead(200, { "Content-Type": "application/gzip", "Content-Length": size });
    // Slow enough that the progress is there to see, as over a real network.
    const rate = route.throttleBytesPerSecond ?? Infinity;
    const stream = createReadStream(route.file!, { highWaterMark: 64 * 1024 });
    stream.on("data", (chunk) => {
      response.write(chunk);
      if (rate !== Infinity) {
        stream.pause();
        setTimeout(() => stream.resume(), (chunk.length / rate) * 1000);
      }
    });
    stream.on("end", () => response.end());
    request.on("close", () => stream.destroy());
  });
  const port = await freePort();
  await new Promise<void>((resolve) => server.listen(port, "127.0.0.1", resolve));
  return {
    url: `http://127.0.0.1:${port}`,
    routes,
    hits,
    close: () =>
      new Promise<void>((resolve) => {
        server.closeAllConnections();
        server.close(() => resolve());
      }),
  };
}

/** An installed copy of the app, started by its launcher, not by WebDriver. */
export interface RunningInstall {
  pid: number;
  home: string;
  /** A driver session on the app as it runs now; a new one after a restart. */
  connect(timeoutMs?: number): Promise<WebDriver>;
  stop(): Promise<void>;
}

export async function startInstalled(launcher: string, env: Record<string, string>): Promise<RunningInstall> {
  const home = mkdtempSync(join(tmpdir(), "veldrane-e2e-home-"));
  for (const dir of ["config", "data", "cache", "tmp", "sim"]) mkdirSync(join(home, dir));
  const inspectorPort = await freePort();
  const { VELDRANE_CLI: _unset, ...inherited } = process.env;
  const app: ChildProcess = spawn(launcher, ["--automation"], {
    env: {
      ...inherited,
      XDG_CONFIG_HOME: join(home, "config"),
      XDG_DATA_HOME: join(home, "data"),
      XDG_CACHE_HOME: join(home, "cache"),
      TMPDIR: join(home, "tmp"),
      VELDRANE_SIM_HOME: join(home, "sim"),
      VELDRANE_SIM_FAST: "1",
      VELDRANE_SIM_API_KEY: "sk-e2e-dummy-key",
      NO_AT_BRIDGE: "1",
      MESA_SHADER_CACHE_DISABLE: "true",
      // The app serves automation here; a restart inherits it and serves it again.
      WEBKIT_INSPECTOR_SERVER: `127.0.0.1:${inspectorPort}`,
      ...env,
    },
    stdio: ["ignore", "ignore", "inherit"],
  });
  const pid = app.pid!;
  const drivers: ChildProcess[] = [];
  let session: WebDriver | undefined;

  async function connect(timeoutMs = 20_000): Promise<WebDriver> {
    // After a restart the old session is gone with the old program; its driver goes too.
    for (const server of drivers.splice(0)) server.kill("SIGKILL");
    let driver: WebDriver | undefined;
    await waitFor(
      async () => {
        const port = await freePort();
        const server = spawn("WebKitWebDriver", [`--port=${port}`, `--target=127.0.0.1:${inspectorPort}`], {
          stdio: "ignore",
        });
        drivers.push(server);
        try {
          await waitFor(async () => (await fetch(`http://127.0.0.1:${port}/status`).catch(() => null))?.ok === true, {
            timeoutMs: 5_000,
            what: "WebKitWebDriver",
          });
          const candidate = WebDriver.createSession(new Executor(new HttpClient(`http://127.0.0.1:${port}`)), {
            "webkitgtk:browserOptions": {},
            timeouts: { pageLoad: 15_000, script: 30_000 },
          });
          await candidate.getSession();
          const ready = await candidate.executeScript<boolean>(
            "return document.readyState === 'complete' && typeof window.__veldrane === 'object'",
          );
          if (!ready) throw new Error("the page is not ready");
          driver = candidate;
          return true;
        } catch {
          server.kill("SIGKILL");
          return false;
        }
      },
      { timeoutMs, intervalMs: 300, what: "a WebDriver session on the running app" },
    );
    session = driver!;
    return session;
  }

  return {
    pid,
    home,
    connect,
    async stop() {
      await session?.quit().catch(() => {});
      if (isAlive(pid)) process.kill(pid, "SIGTERM");
      await waitFor(() => !isAlive(pid), { timeoutMs: 8_000, what: "the app to exit" }).catch(() => {
        if (isAlive(pid)) process.kill(pid, "SIGKILL");
      });
      for (const driver of drivers) driver.kill("SIGKILL");
      rmSync(home, { recursive: true, force: true });
    },
  };
}
