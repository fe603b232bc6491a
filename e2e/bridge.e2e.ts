// The page/host bridge of the real app: host commands through
// window.__veldrane.invoke, host events through window.__veldrane.listen,
// the granted set, and nothing lost on the way from the agent to the page.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import {
  clearRecorded,
  fixtureCli,
  hostCall,
  hostInvoke,
  inPage,
  installRecorder,
  launchApp,
  waitFor,
  waitForEvent,
  type App,
} from "./support";

type Line = { data: string };

let app: App;

beforeAll(async () => {
  app = await launchApp({ cli: fixtureCli("echo-agent.mjs") });
  // The page may have started the agent itself before the recorder listens.
  await hostInvoke(app.driver, "rpc_kill");
  await installRecorder(app.driver, ["rpc:event", "rpc:stderr", "rpc:exit"]);
});

afterAll(async () => {
  await app?.close();
});

const send = (line: string) => hostInvoke(app.driver, "rpc_send", { line });

describe("agent bridge through the page", () => {
  it("spawns the agent, relays its lines both ways and reports its exit code", async () => {
    expect(await hostInvoke(app.driver, "rpc_spawn")).toBeNull();
    expect(await hostInvoke(app.driver, "rpc_spawn")).toBeNull(); // already running: nothing started
    await waitForEvent<Line>(app.driver, "rpc:stderr", (p) => p.data === "echo-agent ready");

    await send("hello from the page");
    await waitForEvent<Line>(app.driver, "rpc:event", (p) => p.data === "hello from the page");
    await send(JSON.stringify({ cmd: "stderr", text: "a problem" }));
    await waitForEvent<Line>(app.driver, "rpc:stderr", (p) => p.data === "a problem");

    await send(JSON.stringify({ cmd: "exit", code: 7 }));
    const exit = await waitForEvent<{ code: number }>(app.driver, "rpc:exit");
    expect(exit).toEqual({ code: 7 });
    expect(await hostCall(app.driver, "rpc_send", { line: "too late" })).toEqual({
      ok: false,
      error: "rpc not spawned",
    });
  });

  it("refuses calls outside the granted set without reaching the window", async () => {
    const before = await hostInvoke(app.driver, "window.innerSize");
    for (const [name, args] of [
      ["window.setSize", { width: 300, height: 200 }],
      ["window.setPosition", { x: 0, y: 0 }],
      ["window.setFullscreen", { fullscreen: true }],
      ["process.exit", { code: 0 }],
      ["windowState.saveWindowState", {}],
      ["no_such_command", {}],
    ] as const) {
      expect(await hostCall(app.driver, name, args)).toEqual({ ok: false, error: `${name} not allowed` });
    }
    expect(await hostInvoke(app.driver, "window.innerSize")).toEqual(before);
    expect(await hostInvoke(app.driver, "app.getIdentifier")).toBe("dev.veldrane.desktop");
  });

  it("answers bad arguments with an error text", async () => {
    expect(await hostCall(app.driver, "dialog.open", { multiple: "yes" })).toEqual({
      ok: false,
      error: "dialog.open: multiple must be a boolean",
    });
    expect(await hostCall(app.driver, "opener.openUrl", { url: "file:///etc/passwd" })).toEqual({
      ok: false,
      error: "opener.openUrl: scheme not allowed: file (only http, https and mailto)",
    });
  });
});

describe("nothing is lost between the agent and the page", () => {
  beforeAll(async () => {
    await clearRecorded(app.driver);
    expect(await hostInvoke(app.driver, "rpc_spawn")).toBeNull();
    await waitForEvent<Line>(app.driver, "rpc:stderr", (p) => p.data === "echo-agent ready");
  });

  it("delivers a 16 MiB line whole", async () => {
    const bytes = 16 * 1024 * 1024;
    // Checked in the page against the fixture's pattern, so only a summary crosses WebDriver.
    await inPage(
      app.driver,
      `async () => {
         window.__bigLine = null;
         await window.__veldrane.listen("rpc:event", ({ data }) => {
           if (data.length < 1000) return;
           let mismatch = -1;
           for (let i = 0; i < data.length; i++) {
             let expected = 32 + (i % 95);
             if (expected === 34) expected = 39; else if (expected === 92) expected = 47;
             if (data.charCodeAt(i) !== expected) { mismatch = i; break; }
           }
           window.__bigLine = { length: data.length, mismatch };
         });
       }`,
    );
    await send(JSON.stringify({ cmd: "big", bytes }));
    let summary: { length: number; mismatch: number } | null = null;
    await waitFor(
      async () => {
        summary = await app.driver.executeScript("return window.__bigLine");
        return summary !== null;
      },
      { timeoutMs: 30_000, what: "the 16 MiB line" },
    );
    expect(summary).toEqual({ length: bytes, mismatch: -1 });
  });

  it("delivers 100,000 lines complete and in order", async () => {
    const count = 100_000;
    await inPage(
      app.driver,
      `async () => {
         const seen = (window.__seq = { next: 0, outOfOrder: null, last: 0 });
         await window.__veldrane.listen("rpc:event", ({ data }) => {
           if (!data.startsWith('{"seq":')) return;
           const { seq } = JSON.parse(data);
           if (seq !== seen.next && seen.outOfOrder === null) seen.outOfOrder = { expected: seen.next, got: seq };
           seen.next = seq + 1;
           seen.last = performance.now();
         });
       }`,
    );
    await send(JSON.stringify({ cmd: "lines", count, lineBytes: 200 }));
    let state: { next: number; outOfOrder: unknown } = { next: 0, outOfOrder: null };
    await waitFor(
      async () => {
        state = await app.driver.executeScript("return window.__seq");
        return state.next >= count || state.outOfOrder !== null;
      },
      { timeoutMs: 45_000, what: `${count} lines` },
    );
    expect(state.outOfOrder).toBeNull();
    expect(state.next).toBe(count);
  });
});
