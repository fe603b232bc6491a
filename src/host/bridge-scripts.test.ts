// The two glue scripts the host injects into the page, run here in a fresh
// document each: page_bridge.js (the page world's window.__veldrane) and
// isolated_bridge.js (the isolated world's end, which talks to the host).
import { Window } from "happy-dom";
import { describe, expect, it, vi } from "vitest";
import PAGE_BRIDGE from "../../host/src/shell/page_bridge.js?raw";
import ISOLATED_BRIDGE from "../../host/src/shell/gtk/isolated_bridge.js?raw";

type Bridge = {
  invoke(name: string, args?: unknown): Promise<unknown>;
  listen(event: string, handler: (payload: unknown) => void): Promise<() => void>;
};

const detailOf = (event: unknown) => (event as { detail: unknown }).detail;

function fire(win: Window, type: string, detail: unknown, cancelable = false) {
  const event = new win.CustomEvent(type, { detail: detail as object, cancelable });
  win.document.dispatchEvent(event);
  return event;
}

// Runs a script as if injected into `win`; `global` stands for its window object.
function runIn(win: Window, code: string, global: object = win) {
  new Function("window", "document", "CustomEvent", code)(global, win.document, win.CustomEvent);
}

/** A document with the page bridge, and a stand-in for the isolated world that records calls. */
function pageWithBridge({ isolatedWorld = true } = {}) {
  const win = new Window();
  const calls: { id: number; name: string; args: unknown }[] = [];
  if (isolatedWorld) {
    win.document.addEventListener("veldrane:call", (event) => {
      calls.push(JSON.parse(detailOf(event) as string));
      event.preventDefault();
    });
  }
  runIn(win, PAGE_BRIDGE);
  const w = win as unknown as { __veldrane: Bridge; __veldraneDeliver: (event: [string, unknown]) => void };
  const answer = (reply: object) => fire(win, "veldrane:answer", JSON.stringify(reply));
  return { win, bridge: w.__veldrane, deliver: w.__veldraneDeliver, calls, answer };
}

describe("page bridge", () => {
  it("sends each call as JSON text and settles it by its id, in any order", async () => {
    const { bridge, calls, answer } = pageWithBridge();
    const first = bridge.invoke("rpc_send", { line: "hi" });
    const second = bridge.invoke("window.isMaximized");
    expect(calls).toEqual([
      { id: 1, name: "rpc_send", args: { line: "hi" } },
      { id: 2, name: "window.isMaximized", args: {} },
    ]);
    answer({ id: 2, ok: true, value: true });
    answer({ id: 1, ok: false, error: "rpc not spawned" });
    answer({ id: 1, ok: true, value: "a second answer is ignored" });
    await expect(second).resolves.toBe(true);
    await expect(first).rejects.toBe("rpc not spawned");
  });

  it("resolves an answer without a value to null and ignores answers it cannot read", async () => {
    const { bridge, win, answer } = pageWithBridge();
    const call = bridge.invoke("window.minimize");
    fire(win, "veldrane:answer", "{not json");
    fire(win, "veldrane:answer", { id: 1, ok: true });
    answer({ id: 99, ok: true, value: 1 });
    answer({ id: 1, ok: true });
    await expect(call).resolves.toBeNull();
  });

  it("rejects at once when nothing takes the call, or the arguments cannot be sent", async () => {
    const alone = pageWithBridge({ isolatedWorld: false });
    await expect(alone.bridge.invoke("rpc_spawn")).rejects.toBe("host bridge unavailable");
    const { bridge, calls } = pageWithBridge();
    await expect(bridge.invoke("rpc_send", { line: 10n })).rejects.toMatch(/^rpc_send: arguments cannot be sent: /);
    expect(calls).toEqual([]);
  });

  it("delivers host events to the listeners of that event, in registration order", async () => {
    const { bridge, deliver } = pageWithBridge();
    const seen: string[] = [];
    const a = (p: unknown) => seen.push(`a:${(p as { data: string }).data}`);
    await bridge.listen("rpc:event", a);
    const offB = await bridge.listen("rpc:event", (p) => seen.push(`b:${(p as { data: string }).data}`));
    await bridge.listen("rpc:event", a); // the same function twice is two listeners
    await bridge.listen("rpc:stderr", (p) => seen.push(`err:${(p as { data: string }).data}`));

    deliver(["rpc:event", { data: "1" }]);
    deliver(["rpc:stderr", { data: "2" }]);
    offB();
    deliver(["rpc:event", { data: "3" }]);
    deliver(["nobody:listens", {}]);
    expect(seen).toEqual(["a:1", "b:1", "a:1", "err:2", "a:3", "a:3"]);
  });

  it("keeps delivering when a listener throws", async () => {
    const { bridge, deliver } = pageWithBridge();
    const errors = vi.spyOn(console, "error").mockImplementation(() => {});
    const seen: unknown[] = [];
    await bridge.listen("rpc:event", () => {
      throw new Error("listener bug");
    });
    await bridge.listen("rpc:event", (p) => seen.push(p));
    deliver(["rpc:event", { data: "x" }]);
    deliver(["rpc:event", { data: "y" }]);
    expect(seen).toEqual([{ data: "x" }, { data: "y" }]);
    expect(errors).toHaveBeenCalledTimes(2);
    errors.mockRestore();
  });

  it("refuses a listener that is not a function, and cannot be replaced", async () => {
    const { win, bridge } = pageWithBridge();
    await expect(bridge.listen("x", "nope" as never)).rejects.toBe("listen: handler must be a function");
    const w = win as unknown as { __veldrane: unknown };
    expect(() => {
      "use strict";
      w.__veldrane = {};
    }).toThrow();
    expect(w.__veldrane).toBe(bridge);
    expect(Object.isFrozen(bridge)).toBe(true);
  });
});

describe("isolated-world bridge", () => {
  function isolatedWorld(postMessage: (text: string) => Promise<unknown>) {
    const win = new Window();
    const fakeWindow = new Proxy(win, {
      get: (target, key) =>
        key === "webkit"
          ? { messageHandlers: { veldrane: { postMessage } } }
          : key === "top"
            ? fakeWindow
            : Reflect.get(target, key),
    });
    runIn(win, ISOLATED_BRIDGE, fakeWindow);
    const answers: string[] = [];
    win.document.addEventListener("veldrane:answer", (e) => answers.push(detailOf(e) as string));
    const call = (detail: unknown) => fire(win, "veldrane:call", detail, true).defaultPrevented;
    return { answers, call };
  }

  it("passes calls to the host unchanged and hands back its answer", async () => {
    const post = vi.fn(async (text: string) => `{"id":${JSON.parse(text).id},"ok":true,"value":null}`);
    const { answers, call } = isolatedWorld(post);
    expect(call('{"id":4,"name":"rpc_spawn","args":{}}')).toBe(true);
    await vi.waitFor(() => expect(answers).toEqual(['{"id":4,"ok":true,"value":null}']));
    expect(post).toHaveBeenCalledWith('{"id":4,"name":"rpc_spawn","args":{}}');
  });

  it("turns a failed delivery into an error answer for that call", async () => {
    const { answers, call } = isolatedWorld(async () => {
      throw new Error("web process gone");
    });
    call('{"id":5,"name":"rpc_send","args":{}}');
    await vi.waitFor(() => expect(answers).toHaveLength(1));
    expect(JSON.parse(answers[0]!)).toEqual({ id: 5, ok: false, error: "web process gone" });
  });

  it("ignores calls that are not JSON text", () => {
    const post = vi.fn(async () => "");
    const { call } = isolatedWorld(post);
    expect(call({ id: 1 })).toBe(false);
    expect(post).not.toHaveBeenCalled();
  });
});
