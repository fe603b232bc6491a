// Start and exit of the real app: the window state kept across runs, and the
// agent stopped before the process ends.
import { existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { afterEach, describe, expect, it } from "vitest";
import {
  descendants,
  fixtureCli,
  hostInvoke,
  installRecorder,
  isAlive,
  launchApp,
  waitFor,
  waitForEvent,
  type App,
  type AppHome,
} from "./support";

const stateFile = (home: AppHome) => join(home.config, "dev.veldrane.desktop", ".window-state.json");

function writeState(home: AppHome, text: string) {
  mkdirSync(join(home.config, "dev.veldrane.desktop"), { recursive: true });
  writeFileSync(stateFile(home), text);
}

let app: App | undefined;

// The answer to window.close may not make it back before the window is gone,
// so the call is made without waiting for it.
async function closeFromPage(app: App): Promise<void> {
  await app.driver.executeScript("setTimeout(() => window.__veldrane.invoke('window.close'), 100);");
}

afterEach(async () => {
  await app?.close();
  app = undefined;
});

async function startEchoAgent(app: App): Promise<number> {
  // The page may have started the agent itself before the recorder listens.
  await hostInvoke(app.driver, "rpc_kill");
  await installRecorder(app.driver, ["rpc:stderr", "rpc:event"]);
  await hostInvoke(app.driver, "rpc_spawn");
  await waitForEvent(app.driver, "rpc:stderr", (p: { data: string }) => p.data === "echo-agent ready");
  const agent = descendants(app.pid).find((p) => p.name === "node");
  if (!agent) throw new Error("the agent process was not found");
  return agent.pid;
}

describe("window state", () => {
  it("is restored at start and written, maximized flag included, on close", async () => {
    app = await launchApp({
      cli: fixtureCli("echo-agent.mjs"),
      prepare: (home) =>
        writeState(home, JSON.stringify({ main: { width: 900, height: 600, x: 50, y: 60, maximized: false } })),
    });
    expect(await hostInvoke(app.driver, "window.innerSize")).toEqual({ width: 900, height: 600 });
    expect(await hostInvoke(app.driver, "window.outerPosition")).toEqual({ x: 50, y: 60 });

    await hostInvoke(app.driver, "window.maximize");
    await waitFor(async () => (await hostInvoke(app!.driver, "window.isMaximized")) === true, { what: "maximized" });
    await closeFromPage(app);
    await app.exited();

    const saved = JSON.parse(readFileSync(stateFile(app.home), "utf8"));
    // The size to come back to is the restored one, not the maximized one.
    expect(saved.main).toMatchObject({ width: 900, height: 600, x: 50, y: 60, maximized: true, visible: true });
  });

  it("is ignored when the file is corrupt", async () => {
    app = await launchApp({ cli: fixtureCli("echo-agent.mjs"), prepare: (home) => writeState(home, "{ not json") });
    expect(await hostInvoke(app.driver, "window.innerSize")).toEqual({ width: 1024, height: 720 });
  });
});

describe("exit", () => {
  it("closing the window with no agent ends the process and saves the state", async () => {
    app = await launchApp({ cli: fixtureCli("echo-agent.mjs") });
    expect(existsSync(stateFile(app.home))).toBe(false);
    await closeFromPage(app);
    await app.exited();
    expect(JSON.parse(readFileSync(stateFile(app.home), "utf8")).main).toMatchObject({ width: 1024, height: 720 });
  });

  it("closing the window stops an agent that outlives its input before the process ends", async () => {
    app = await launchApp({ cli: fixtureCli("echo-agent.mjs") });
    const agent = await startEchoAgent(app);
    await hostInvoke(app.driver, "rpc_send", { line: JSON.stringify({ cmd: "linger" }) });
    await waitForEvent(app.driver, "rpc:event", (p: { data: string }) => p.data === '{"lingering":true}');

    await closeFromPage(app);
    await app.exited(10_000);
    expect(isAlive(agent)).toBe(false);
  });

  it("a termination signal exits the same way, stopping the agent and saving the state", async () => {
    app = await launchApp({ cli: fixtureCli("echo-agent.mjs") });
    const agent = await startEchoAgent(app);
    // An agent that ignores its closed input: only the host's stop procedure ends it.
    await hostInvoke(app.driver, "rpc_send", { line: JSON.stringify({ cmd: "linger" }) });
    await waitForEvent(app.driver, "rpc:event", (p: { data: string }) => p.data === '{"lingering":true}');
    expect(existsSync(stateFile(app.home))).toBe(false);

    process.kill(app.pid, "SIGTERM");
    await app.exited(10_000);
    expect(isAlive(agent)).toBe(false);
    expect(JSON.parse(readFileSync(stateFile(app.home), "utf8")).main).toMatchObject({ width: 1024, height: 720 });
  });
});
