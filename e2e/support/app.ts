// Starts the real app under WebDriver, with a private home for everything it
// writes, and ends it cleanly.
import { mkdtempSync, mkdirSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { WebDriver } from "selenium-webdriver";
import { Executor, HttpClient } from "selenium-webdriver/http";
import { appBinary, appProcessName, simAgentCli } from "./paths";
import { descendants, isAlive, processName } from "./processes";
import { startWebDriver, type WebDriverServer } from "./webdriver-server";
import { waitFor } from "./wait";

export interface LaunchOptions {
  /** The agent command line (VELDRANE_CLI). Default: the stand-in agent, scripted, in fast mode. */
  cli?: string;
  /** More environment for the app (added last). */
  env?: Record<string, string>;
  /** Files to create in the private home before start, by path relative to it. */
  prepare?: (home: AppHome) => void;
  /**
   * Start on this home, as a restart finds it: a home given here is the caller's to remove,
   * and none is removed on close while `keepHome` is set.
   */
  home?: AppHome;
  keepHome?: boolean;
}

export interface AppHome {
  root: string;
  config: string; // XDG_CONFIG_HOME
  data: string; // XDG_DATA_HOME
  cache: string; // XDG_CACHE_HOME
  tmp: string; // TMPDIR (pasted images live below it)
  sim: string; // VELDRANE_SIM_HOME for the stand-in agent
}

export interface App {
  driver: WebDriver;
  home: AppHome;
  env: NodeJS.ProcessEnv;
  /** The host process's id. */
  pid: number;
  /** Waits until the host process has ended (for tests that close the app themselves). */
  exited(timeoutMs?: number): Promise<void>;
  /** Ends the session (which closes the window and the app) and cleans up. */
  close(): Promise<void>;
}

function makeHome(): AppHome {
  const root = mkdtempSync(join(tmpdir(), "veldrane-e2e-"));
  const home: AppHome = {
    root,
    config: join(root, "config"),
    data: join(root, "data"),
    cache: join(root, "cache"),
    tmp: join(root, "tmp"),
    sim: join(root, "sim"),
  };
  for (const dir of [home.config, home.data, home.cache, home.tmp, home.sim]) mkdirSync(dir, { recursive: true });
  return home;
}

/** The WebDriver capabilities that make WebKitWebDriver start our binary in automation mode. */
export function appCapabilities(binary = appBinary) {
  return {
    "webkitgtk:browserOptions": { binary, args: ["--automation"] },
    // The page is built in; anything slower than this is a failure worth seeing.
    timeouts: { pageLoad: 15_000, script: 30_000 },
  };
}

async function findAppPid(server: WebDriverServer): Promise<number> {
  let pid = 0;
  await waitFor(
    () => {
      const app = descendants(server.process.pid!).find((p) => processName(p.pid) === appProcessName);
      pid = app?.pid ?? 0;
      return pid !== 0;
    },
    { timeoutMs: 10_000, what: "the app process" },
  );
  return pid;
}

async function waitForBridge(driver: WebDriver): Promise<void> {
  await waitFor(
    async () =>
      (await driver.executeScript<boolean>(
        "return document.readyState === 'complete' && typeof window.__veldrane === 'object'",
      )) === true,
    { timeoutMs: 15_000, what: "the page and its host bridge" },
  );
}

export async function launchApp(options: LaunchOptions = {}): Promise<App> {
  const home = options.home ?? makeHome();
  const removeHome = () => {
    if (!options.home && !options.keepHome) rmSync(home.root, { recursive: true, force: true });
  };
  options.prepare?.(home);
  const env: NodeJS.ProcessEnv = {
    ...process.env,
    XDG_CONFIG_HOME: home.config,
    XDG_DATA_HOME: home.data,
    XDG_CACHE_HOME: home.cache,
    TMPDIR: home.tmp,
    VELDRANE_CLI: options.cli ?? simAgentCli,
    VELDRANE_SIM_HOME: home.sim,
    VELDRANE_SIM_FAST: "1",
    // The scripted answers, also for tests that slow the stand-in down instead of the fast mode.
    VELDRANE_SIM_SCRIPTED: "1",
    // No accessibility bus: nothing here reads it, and it starts extra services.
    NO_AT_BRIDGE: "1",
    // The web process may still be writing its shader cache when the home is removed.
    MESA_SHADER_CACHE_DISABLE: "true",
    ...options.env,
  };
  const server = await startWebDriver(env);
  let driver: WebDriver | undefined;
  try {
    driver = WebDriver.createSession(new Executor(new HttpClient(server.url)), appCapabilities());
    await driver.getSession();  // a refused session surfaces here
    const pid = await findAppPid(server);
    await waitForBridge(driver);
    const session = driver;
    let closed = false;
    return {
      driver: session,
      home,
      env,
      pid,
      exited: (timeoutMs = 8_000) => waitFor(() => !isAlive(pid), { timeoutMs, what: "the app to exit" }),
      async close() {
        if (closed) return;
        closed = true;
        try {
          await session.quit();
        } catch {
          // The app may already be gone (a test closed the window).
        }
        // Closing ends the app; give it the agent's grace period and then some.
        try {
          await waitFor(() => !isAlive(pid), { timeoutMs: 8_000, what: "the app to exit" });
        } finally {
          if (isAlive(pid)) process.kill(pid, "SIGKILL");
          await server.stop();
          removeHome();
        }
      },
    };
  } catch (e) {
    await driver?.quit().catch(() => {});
    await server.stop();
    removeHome();
    throw e;
  }
}
