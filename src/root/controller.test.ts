import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Action } from "../state/types";
import { RootController } from "./controller";
import { createTabStore } from "./tab-store";
import { installRpcTestHost, ManualFrames, settle, type RpcTestHost } from "../test-support/rpc-host";

let host: RpcTestHost;
let frames: ManualFrames;
let root: RootController;

beforeEach(() => {
  host = installRpcTestHost();
  frames = new ManualFrames();
  root = new RootController(frames);
  vi.spyOn(console, "error").mockImplementation(() => {});
  vi.spyOn(console, "warn").mockImplementation(() => {});
});

afterEach(() => {
  root.stop();
  vi.restoreAllMocks();
});

async function started(): Promise<void> {
  root.start();
  await settle();
}

function recordingSink(tabId: string): Action[] {
  const actions: Action[] = [];
  root.registerDispatch(tabId, (a) => actions.push(a));
  return actions;
}

const opened = (tabId: string, extra: Record<string, unknown> = {}) => ({ type: "$tab_opened", tabId, ...extra });
const delta = (tabId: string, text: string, turn = 1, channel = "content") => ({
  type: "model.delta",
  tabId,
  turn,
  channel,
  text,
});

describe("start-up", () => {
  it("subscribes to all three host events, spawns once, then asks for a resync", async () => {
    await started();
    expect(["rpc:event", "rpc:stderr", "rpc:exit"].map((e) => host.listenerCount(e))).toEqual([1, 1, 1]);
    expect(host.spawnCalls).toBe(1);
    expect(host.lines).toEqual(['{"cmd":"desktop_resync"}']);
    expect(root.getSnapshot().failure).toBeNull();
  });

  it("a start-up cancelled before its subscriptions stand neither spawns nor keeps them (double mount)", async () => {
    root.start();
    root.stop();
    root.start();
    await settle();
    expect(host.spawnCalls).toBe(1);
    expect(host.listenerCount("rpc:event")).toBe(1);
    expect(host.sent).toEqual([{ cmd: "desktop_resync" }]);
  });

  it("a start-up begun before the view mounts is not begun again by the view, and one is begun after a stop", async () => {
    root.start();
    root.ensureStarted();
    await settle();
    expect(host.spawnCalls).toBe(1);
    expect(host.listenerCount("rpc:event")).toBe(1);
    expect(host.sent).toEqual([{ cmd: "desktop_resync" }]);
    root.stop();
    root.ensureStarted();
    await settle();
    expect(host.listenerCount("rpc:event")).toBe(1);
    expect(host.sent).toEqual([{ cmd: "desktop_resync" }, { cmd: "desktop_resync" }]);
  });

  it("stopping removes every subscription", async () => {
    await started();
    root.stop();
    expect(["rpc:event", "rpc:stderr", "rpc:exit"].map((e) => host.listenerCount(e))).toEqual([0, 0, 0]);
  });

  it("a failed spawn shows the host's text and the error output, which keeps growing", async () => {
    host.spawnError = "spawn: node not found";
    root.start();
    host.emit("rpc:stderr", { data: "  early line  " });
    await settle();
    expect(root.getSnapshot().failure?.details).toEqual(["spawn: node not found", "early line"]);
    expect(console.error).toHaveBeenCalledWith("rpc_spawn failed", "spawn: node not found");
    host.emit("rpc:stderr", { data: "late line" });
    expect(root.getSnapshot().failure?.details).toEqual(["spawn: node not found", "early line", "late line"]);
    expect(host.sent).toEqual([]);
  });

  it("keeps only the last 12 lines of error output", async () => {
    host.spawnError = "spawn: x";
    root.start();
    for (let i = 1; i <= 15; i++) host.emit("rpc:stderr", { data: `line ${i}` });
    await settle();
    const details = root.getSnapshot().failure!.details;
    expect(details[0]).toBe("spawn: x");
    expect(details.slice(1)).toEqual(Array.from({ length: 12 }, (_, i) => `line ${i + 4}`));
  });

  it("a failed resync is a start-up failure too", async () => {
    host.sendError = "write: broken pipe";
    await started();
    expect(root.getSnapshot().failure?.details).toEqual(["write: broken pipe"]);
  });

  it("a retry clears the failure and error output, resubscribes once and spawns again", async () => {
    host.spawnError = "spawn: nope";
    root.start();
    host.emit("rpc:stderr", { data: "old" });
    await settle();
    host.spawnError = undefined;
    root.retry();
    expect(root.getSnapshot().failure).toBeNull();
    await settle();
    expect(host.spawnCalls).toBe(2);
    expect(host.listenerCount("rpc:event")).toBe(1);
    expect(host.sent).toEqual([{ cmd: "desktop_resync" }]);
    // The old error output is gone: a new failure starts from scratch.
    host.emit("rpc:exit", { code: 1 });
    expect(root.getSnapshot().failure?.details).toEqual(["veldrane exited (code 1)"]);
  });

  it("a superseded start-up reports no failure", async () => {
    host.spawnError = "spawn: first";
    root.start();
    await Promise.resolve();
    host.spawnError = undefined;
    root.start();
    await settle();
    expect(root.getSnapshot().failure).toBeNull();
  });
});

describe("the agent's end", () => {
  it.each([
    [{ code: 3 }, "veldrane exited (code 3)"],
    [{ code: null }, "veldrane exited (code ?)"],
    [{}, "veldrane exited (code ?)"],
  ])("before any tab, %j shows the exit text followed by the error output", async (payload, text) => {
    await started();
    host.emit("rpc:stderr", { data: "Error: cannot find module" });
    host.emit("rpc:stderr", { data: "   " });
    host.emit("rpc:exit", payload);
    expect(root.getSnapshot().failure?.details).toEqual([text, "Error: cannot find module"]);
  });

  it("with tabs, flushes their streamed text and then tells each tab", async () => {
    await started();
    host.emitEvent(opened("a"));
    host.emitEvent(opened("b"));
    const a = recordingSink("a");
    const b = recordingSink("b");
    host.emitEvent(delta("a", "partial"));
    host.emit("rpc:exit", { code: 0 });
    expect(a).toEqual([
      { t: "batch_delta", items: [{ turn: 1, channel: "content", text: "partial" }] },
      { t: "rpc_exit", code: 0 },
    ]);
    expect(b).toEqual([{ t: "rpc_exit", code: 0 }]);
    expect(root.getSnapshot().failure).toBeNull();
  });
});

describe("routing events to tabs", () => {
  it("events held before a tab registers are replayed in order, deltas included", async () => {
    await started();
    host.emitEvent(opened("t1"));
    host.emitEvent({ type: "$ready", tabId: "t1" });
    host.emitEvent({ type: "model.turn.started", tabId: "t1", turn: 1, model: "m" });
    host.emitEvent(delta("t1", "Hel"));
    host.emitEvent(delta("t1", "lo"));
    frames.step();
    host.emitEvent({ type: "tool.intent", tabId: "t1", turn: 1, callId: "c1", name: "read_file", args: "{}" });
    const store = createTabStore();
    root.registerDispatch("t1", store.dispatch);
    const s = store.getState();
    expect(s.ready).toBe(true);
    expect(s.messages).toEqual([
      {
        kind: "assistant",
        turn: 1,
        pending: true,
        segments: [
          { kind: "text", text: "Hello" },
          expect.objectContaining({ kind: "tool", callId: "c1" }),
        ],
      },
    ]);
  });

  it("text deltas followed in the same frame by tool.intent land before the tool", async () => {
    await started();
    host.emitEvent(opened("t1"));
    const store = createTabStore();
    root.registerDispatch("t1", store.dispatch);
    host.emitEvent({ type: "model.turn.started", tabId: "t1", turn: 1, model: "m" });
    host.emitEvent(delta("t1", "Let me look"));
    host.emitEvent({ type: "tool.intent", tabId: "t1", turn: 1, callId: "c1", name: "read_file", args: "{}" });
    host.emitEvent(delta("t1", "Found it"));
    frames.step();
    const kinds = store.getState().messages.flatMap((m) => (m.kind === "assistant" ? m.segments.map((s) => s.kind) : []));
    expect(kinds).toEqual(["text", "tool", "text"]);
  });

  it("deltas of two tabs in one frame give each tab exactly one batch of its own", async () => {
    await started();
    host.emitEvent(opened("a"));
    host.emitEvent(opened("b"));
    const a = recordingSink("a");
    const b = recordingSink("b");
    host.emitEvent(delta("a", "1"));
    host.emitEvent(delta("b", "x", 4, "reasoning"));
    host.emitEvent(delta("a", "2"));
    expect(frames.pending).toBe(1);
    frames.step();
    expect(a).toEqual([
      {
        t: "batch_delta",
        items: [
          { turn: 1, channel: "content", text: "1" },
          { turn: 1, channel: "content", text: "2" },
        ],
      },
    ]);
    expect(b).toEqual([{ t: "batch_delta", items: [{ turn: 4, channel: "reasoning", text: "x" }] }]);
    // Nothing more is pending: the next frame delivers nothing.
    frames.step();
    expect(a).toHaveLength(1);
  });

  it("a delta on another channel goes on as an ordinary event", async () => {
    await started();
    host.emitEvent(opened("a"));
    const a = recordingSink("a");
    host.emitEvent(delta("a", "x", 1, "tool_args"));
    expect(a).toEqual([{ t: "incoming", event: delta("a", "x", 1, "tool_args") }]);
    expect(frames.pending).toBe(0);
  });

  it("$jobs reaches every registered tab, whatever its tabId, and is not held for others", async () => {
    await started();
    host.emitEvent(opened("a"));
    host.emitEvent(opened("b"));
    const a = recordingSink("a");
    const jobs = { type: "$jobs", items: [] };
    host.emitEvent(jobs);
    host.emitEvent({ ...jobs, tabId: "b" });
    expect(a).toEqual([
      { t: "incoming", event: jobs },
      { t: "incoming", event: { ...jobs, tabId: "b" } },
    ]);
    const b = recordingSink("b");
    expect(b).toEqual([]);
  });

  it("mention answers become their own actions", async () => {
    await started();
    host.emitEvent(opened("a"));
    const a = recordingSink("a");
    host.emitEvent({ type: "$mention_results", tabId: "a", nonce: 2, query: "s", results: ["src/"] });
    host.emitEvent({ type: "$mention_preview", tabId: "a", nonce: 2, path: "p", head: "h", totalLines: 3 });
    expect(a).toEqual([
      { t: "mention_results", results: { nonce: 2, query: "s", results: ["src/"] } },
      { t: "mention_preview", preview: { nonce: 2, path: "p", head: "h", totalLines: 3 } },
    ]);
  });

  it("drops events without a tab, bad lines and events of closed tabs", async () => {
    await started();
    host.emitEvent(opened("a"));
    host.emitEvent(opened("b"));
    const a = recordingSink("a");
    host.emitEvent({ type: "$ready" });
    host.emit("rpc:event", { data: "{not json" });
    expect(console.error).toHaveBeenCalledWith("bad rpc:event line", "{not json");
    host.emitEvent({ type: "$tab_closed", tabId: "a" });
    host.emitEvent({ type: "$ready", tabId: "a" });
    host.emitEvent(delta("a", "late"));
    frames.step();
    expect(a).toEqual([]);
    // A tab announced again after closing receives events again.
    host.emitEvent(opened("a"));
    host.emitEvent({ type: "$ready", tabId: "a" });
    const again = recordingSink("a");
    expect(again).toEqual([{ t: "incoming", event: { type: "$ready", tabId: "a" } }]);
  });

  it("closing a tab drops its held events and pending text", async () => {
    await started();
    host.emitEvent(opened("a"));
    host.emitEvent(opened("b"));
    host.emitEvent({ type: "$ready", tabId: "b" });
    host.emitEvent(delta("b", "x"));
    host.emitEvent({ type: "$tab_closed", tabId: "b" });
    frames.step();
    host.emitEvent(opened("b"));
    expect(recordingSink("b")).toEqual([]);
  });

  it("$settings keeps the tab's workspace in the tab list and still reaches the tab", async () => {
    await started();
    host.emitEvent(opened("a", { workspaceDir: "/w/one" }));
    const a = recordingSink("a");
    const settings = { type: "$settings", tabId: "a", workspaceDir: "/w/two" };
    host.emitEvent(settings);
    expect(root.getSnapshot().tabs).toEqual([{ id: "a", workspaceDir: "/w/two" }]);
    expect(a).toEqual([{ t: "incoming", event: settings }]);
  });

  it("ignores events once stopped", async () => {
    await started();
    host.emitEvent(opened("a"));
    const a = recordingSink("a");
    root.stop();
    host.emitEvent({ type: "$ready", tabId: "a" });
    expect(a).toEqual([]);
  });
});

describe("tabs and focus", () => {
  const activations = () => host.sent.filter((c) => c.cmd === "tab_activate").map((c) => c.tabId);

  it("the first tab takes the focus; a repeated announcement adds no tab", async () => {
    await started();
    host.emitEvent(opened("a", { active: false, workspaceDir: "/w/a" }));
    host.emitEvent(opened("b"));
    host.emitEvent(opened("a", { workspaceDir: "/elsewhere" }));
    expect(root.getSnapshot()).toMatchObject({
      tabs: [{ id: "a", workspaceDir: "/w/a" }, { id: "b" }],
      focusedTabId: "a",
    });
    await settle();
    expect(activations()).toEqual(["a"]);
  });

  it("a tab announced as active takes the focus from another", async () => {
    await started();
    host.emitEvent(opened("a"));
    host.emitEvent(opened("b", { active: true }));
    expect(root.getSnapshot().focusedTabId).toBe("b");
    await settle();
    expect(activations()).toEqual(["a", "b"]);
  });

  it("closing the focused third of three tabs focuses the first", async () => {
    await started();
    for (const id of ["a", "b", "c"]) host.emitEvent(opened(id));
    root.focusTab("c");
    host.emitEvent({ type: "$tab_closed", tabId: "c" });
    expect(root.getSnapshot()).toMatchObject({ tabs: [{ id: "a" }, { id: "b" }], focusedTabId: "a" });
  });

  it("closing the last tab leaves no focus; closing an unfocused tab keeps it", async () => {
    await started();
    host.emitEvent(opened("a"));
    host.emitEvent(opened("b"));
    host.emitEvent({ type: "$tab_closed", tabId: "b" });
    expect(root.getSnapshot().focusedTabId).toBe("a");
    host.emitEvent({ type: "$tab_closed", tabId: "a" });
    expect(root.getSnapshot()).toMatchObject({ tabs: [], focusedTabId: "" });
  });

  it("sends tab_close only while more than one tab is open, and the tab stays until the agent closes it", async () => {
    await started();
    host.emitEvent(opened("a"));
    root.closeTab("a");
    root.closeFocusedTab();
    host.emitEvent(opened("b"));
    root.closeTab("b");
    await settle();
    expect(host.lines.filter((l) => l.includes("tab_close"))).toEqual(['{"cmd":"tab_close","tabId":"b"}']);
    expect(root.getSnapshot().tabs).toHaveLength(2);
  });

  it("cycles the focus with wrap-around, and not at all with one tab", async () => {
    await started();
    host.emitEvent(opened("a"));
    root.focusNextTab();
    expect(root.getSnapshot().focusedTabId).toBe("a");
    host.emitEvent(opened("b"));
    host.emitEvent(opened("c"));
    root.focusPreviousTab();
    expect(root.getSnapshot().focusedTabId).toBe("c");
    root.focusNextTab();
    expect(root.getSnapshot().focusedTabId).toBe("a");
  });

  it("the tab-list keys act on the tab list and never reach the page", async () => {
    await started();
    const press = (key: string, mods: KeyboardEventInit = {}) => {
      const event = new KeyboardEvent("keydown", { key, ctrlKey: true, cancelable: true, ...mods });
      root.handleKey(event);
      return event.defaultPrevented;
    };
    host.emitEvent(opened("a"));
    // One tab: nothing to cycle or close, and still no default action.
    expect([press("Tab"), press("w")]).toEqual([true, true]);
    host.emitEvent(opened("b"));
    host.emitEvent(opened("c"));
    press("Tab");
    expect(root.getSnapshot().focusedTabId).toBe("b");
    press("Tab", { shiftKey: true });
    press("Tab", { shiftKey: true });
    expect(root.getSnapshot().focusedTabId).toBe("c");
    press("W");
    press("t", { ctrlKey: false, metaKey: true });
    await settle();
    expect(host.lines.filter((l) => /tab_(open|close)"/.test(l))).toEqual([
      '{"cmd":"tab_close","tabId":"c"}',
      '{"cmd":"tab_open"}',
    ]);
    expect(press("k")).toBe(false);
  });

  it("opens a tab with tab_open and logs a failed delivery", async () => {
    await started();
    root.openTab();
    await settle();
    expect(host.lines.at(-1)).toBe('{"cmd":"tab_open"}');
    host.sendError = "no agent";
    root.openTab();
    host.emitEvent(opened("a"));
    await settle();
    expect(console.error).toHaveBeenCalledWith("tab_open failed", "no agent");
    // A failed tab_activate is ignored silently.
    expect(console.error).not.toHaveBeenCalledWith("tab_activate failed", expect.anything());
  });
});
