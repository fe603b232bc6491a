// The root when the agent ends or hangs while tabs are open: restarts by
// itself within the guard, by the user beyond it, and the tabs a new agent
// announces matched to the open ones.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Action } from "../state/types";
import { RESYNC_SETTLE_MS, RootController } from "./controller";
import { installRpcTestHost, ManualFrames, settle, type RpcTestHost } from "../test-support/rpc-host";

let host: RpcTestHost;
let root: RootController;

beforeEach(() => {
  vi.useFakeTimers({ now: 1_000_000 });
  host = installRpcTestHost();
  root = new RootController(new ManualFrames());
  vi.spyOn(console, "error").mockImplementation(() => {});
  vi.spyOn(console, "warn").mockImplementation(() => {});
});

afterEach(() => {
  root.stop();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const opened = (tabId: string, extra: Record<string, unknown> = {}) => ({ type: "$tab_opened", tabId, ...extra });
const resyncs = () => host.sent.filter((c) => c.cmd === "desktop_resync").length;

function recordingSink(tabId: string): Action[] {
  const actions: Action[] = [];
  root.registerDispatch(tabId, (a) => actions.push(a));
  return actions;
}

/** A running agent with the given tabs (each with a workspace "/w/<id>"), every tab registered. */
async function running(...ids: string[]): Promise<Record<string, Action[]>> {
  root.start();
  await settle();
  const sinks: Record<string, Action[]> = {};
  for (const id of ids) {
    host.emitEvent(opened(id, { workspaceDir: `/w/${id}` }));
    sinks[id] = recordingSink(id);
  }
  return sinks;
}

/** Lets the pending automatic restart fire and its spawn and resync go out. */
async function nextRestart(ms: number): Promise<void> {
  await vi.advanceTimersByTimeAsync(ms);
  await settle();
}

describe("after the agent ends by itself", () => {
  it("an agent that got going is started again shortly after, and the tabs stay", async () => {
    const { a } = await running("a");
    host.emit("rpc:exit", { code: 137 });
    expect(a).toEqual([{ t: "rpc_exit", code: 137 }]);
    expect(root.getSnapshot().agent).toEqual({ status: "restarting", attempt: 1 });
    await nextRestart(499);
    expect(host.spawnCalls).toBe(1);
    await nextRestart(1);
    expect(host.spawnCalls).toBe(2);
    expect(resyncs()).toBe(2);
    host.emitEvent(opened("a", { workspaceDir: "/w/a" }));
    host.emitEvent({ type: "$ready", tabId: "a" });
    expect(root.getSnapshot()).toMatchObject({ agent: { status: "online" }, tabs: [{ id: "a" }], focusedTabId: "a" });
    expect(a.at(-1)).toEqual({ t: "incoming", event: { type: "$ready", tabId: "a" } });
  });

  it("lines the ended agent still had in the pipe reach no tab", async () => {
    const { a } = await running("a");
    host.emit("rpc:exit", { code: 1 });
    host.emitEvent({ type: "$turn_complete", tabId: "a" });
    expect(a).toEqual([{ t: "rpc_exit", code: 1 }]);
  });

  it("after three tries within minutes only the user restarts, shown with the last error output", async () => {
    const { a } = await running("a");
    host.emit("rpc:exit", { code: 137 });
    for (const [delay, attempt] of [
      [500, 2],
      [1000, 3],
    ]) {
      await nextRestart(delay);
      host.emit("rpc:stderr", { data: "Error: config is broken" });
      host.emit("rpc:exit", { code: 1 });
      expect(root.getSnapshot().agent).toEqual({ status: "restarting", attempt });
    }
    await nextRestart(2000);
    host.emit("rpc:stderr", { data: "    at load (agent.js:3)" });
    host.emit("rpc:stderr", { data: "Error: config is broken" });
    host.emit("rpc:exit", { code: 1 });
    expect(root.getSnapshot().agent).toEqual({
      status: "stopped",
      reason: "crash_loop",
      // Only the last agent's output: each start begins with a clean slate.
      details: ["veldrane exited (code 1)", "at load (agent.js:3)", "Error: config is broken"],
    });
    // One exit mark per end; the tab itself shows one outage.
    expect(a.filter((x) => x.t === "rpc_exit")).toHaveLength(4);
    await nextRestart(60_000);
    expect(host.spawnCalls).toBe(4);
    host.emit("rpc:stderr", { data: "late line" });
    expect(root.getSnapshot().agent).toMatchObject({ details: ["veldrane exited (code 1)", "at load (agent.js:3)", "Error: config is broken", "late line"] });

    root.restartAgent();
    await settle();
    expect(host.spawnCalls).toBe(5);
    expect(root.getSnapshot().agent).toEqual({ status: "restarting", attempt: 0 });
    expect(host.killCalls).toBe(0);
  });

  it("an agent that ends at once after the user's restart is not started again by itself", async () => {
    await running("a");
    host.emit("rpc:exit", { code: 137 });
    root.restartAgent();
    await settle();
    host.emit("rpc:exit", { code: 1 });
    expect(root.getSnapshot().agent).toMatchObject({ status: "stopped", reason: "early_exit" });
    await nextRestart(60_000);
    expect(host.spawnCalls).toBe(2);
  });

  it("a spawn that fails during a restart stops there, with the host's text", async () => {
    await running("a");
    host.spawnError = "spawn: node not found";
    host.emit("rpc:exit", { code: 137 });
    await nextRestart(500);
    expect(root.getSnapshot().agent).toEqual({ status: "stopped", reason: "spawn_failed", details: ["spawn: node not found"] });
    expect(root.getSnapshot().failure).toBeNull();
  });

  it("stopping the root cancels a restart that is waiting", async () => {
    await running("a");
    host.emit("rpc:exit", { code: 137 });
    root.stop();
    await nextRestart(5000);
    expect(host.spawnCalls).toBe(1);
  });
});

describe("restart on request", () => {
  it("stops a running (hanging) agent through the host, tells each tab, and starts a new one", async () => {
    const { a, b } = await running("a", "b");
    root.restartAgent();
    // An end the old agent announced itself while being stopped is the same outage.
    host.emit("rpc:exit", { code: 0 });
    expect(a).toEqual([{ t: "agent_stopped" }]);
    expect(b).toEqual([{ t: "agent_stopped" }]);
    await settle();
    expect(host.killCalls).toBe(1);
    expect(host.spawnCalls).toBe(2);
    expect(resyncs()).toBe(2);
  });

  it("a second press while the first is under way starts no second agent", async () => {
    await running("a");
    root.restartAgent();
    root.restartAgent();
    await settle();
    expect([host.killCalls, host.spawnCalls]).toEqual([1, 2]);
  });
});

describe("the tabs of a restarted agent", () => {
  const activations = () => host.sent.filter((c) => c.cmd === "tab_activate").map((c) => c.tabId);

  async function restarted(...ids: string[]): Promise<Record<string, Action[]>> {
    const sinks = await running(...ids);
    host.emit("rpc:exit", { code: 137 });
    await nextRestart(500);
    return sinks;
  }

  it("keep the user's focus, whatever tab the new agent marks active, and tell it which", async () => {
    await running("a", "b");
    root.focusTab("b");
    host.emit("rpc:exit", { code: 137 });
    await nextRestart(500);
    host.emitEvent(opened("a", { workspaceDir: "/w/a", active: true }));
    host.emitEvent(opened("b", { workspaceDir: "/w/b" }));
    // A second announcement (the resync after the agent's own) moves nothing either.
    host.emitEvent(opened("a", { workspaceDir: "/w/a", active: true }));
    expect(root.getSnapshot().focusedTabId).toBe("b");
    await settle();
    expect(activations().at(-1)).toBe("b");
  });

  it("under new ids take over the open tabs of their workspace, with what was held for them", async () => {
    await restarted("a", "b");
    host.emitEvent(opened("n2", { workspaceDir: "/w/b" }));
    host.emitEvent({ type: "$ready", tabId: "n2" });
    host.emitEvent(opened("n1", { workspaceDir: "/w/a" }));
    // An id of ours could still come: nothing is matched before the burst settles.
    expect(root.getSnapshot().tabs.map((t) => t.id)).toEqual(["a", "b"]);
    await vi.advanceTimersByTimeAsync(RESYNC_SETTLE_MS);
    expect(root.getSnapshot().tabs).toEqual([
      { id: "n1", workspaceDir: "/w/a", key: "a" },
      { id: "n2", workspaceDir: "/w/b", key: "b" },
    ]);
    expect(root.getSnapshot().focusedTabId).toBe("n1");
    // The runtime re-registers under its new id and gets the held events.
    const n2 = recordingSink("n2");
    expect(n2).toEqual([{ t: "incoming", event: { type: "$ready", tabId: "n2" } }]);
  });

  it("a tab the new agent does not bring back is kept as lost and closed here alone; a new one is added", async () => {
    await restarted("a", "b");
    host.emitEvent(opened("a", { workspaceDir: "/w/a" }));
    host.emitEvent(opened("z", { workspaceDir: "/w/z" }));
    await vi.advanceTimersByTimeAsync(RESYNC_SETTLE_MS);
    expect(root.getSnapshot().tabs).toEqual([
      { id: "a", workspaceDir: "/w/a" },
      { id: "b", workspaceDir: "/w/b", lost: true },
      { id: "z", workspaceDir: "/w/z" },
    ]);
    root.closeTab("b");
    await settle();
    expect(root.getSnapshot().tabs.map((t) => t.id)).toEqual(["a", "z"]);
    expect(host.sent.some((c) => c.cmd === "tab_close")).toBe(false);
  });
});
