// An agent that misbehaves cannot freeze the real app or fill its memory: one
// that stops reading its input, one that writes a line of 256 MiB, one that
// floods events for a tab that never opens. Throughout, the window answers a
// WebDriver call within a second, and closing the window (or SIGTERM) still
// ends the app.
import type { WebDriver } from "selenium-webdriver";
import { afterEach, describe, expect, it } from "vitest";
import {
  descendants,
  fixtureCli,
  hostInvoke,
  inPage,
  installRecorder,
  launchApp,
  residentKiB,
  waitFor,
  waitForEvent,
  type App,
} from "./support";
import { processName } from "./support/processes";

type Line = { data: string };

let app: App | undefined;

afterEach(async () => {
  await app?.close();
  app = undefined;
});

async function withEchoAgent(): Promise<App> {
  app = await launchApp({ cli: fixtureCli("echo-agent.mjs") });
  await installRecorder(app.driver, ["rpc:event", "rpc:stderr"]);
  expect(await hostInvoke(app.driver, "rpc_spawn")).toBeNull(); // the page has usually started it already
  await hostInvoke(app.driver, "rpc_send", { line: "alive" });
  await waitForEvent<Line>(app.driver, "rpc:event", (p) => p.data === "alive");
  return app;
}

/** The window answers a script call within a second: its main loop and page are not held up. */
async function answersWithinASecond(driver: WebDriver): Promise<void> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const late = new Promise<never>((_, reject) => {
    timer = setTimeout(() => reject(new Error("the window did not answer within a second")), 1000);
  });
  try {
    expect(await Promise.race([driver.executeScript<string>("return document.title"), late])).toBe("Veldrane");
  } finally {
    clearTimeout(timer);
  }
}

function residentMiB(a: App): { host: number; web: number } {
  const web = descendants(a.pid).filter((p) => processName(p.pid) === "WebKitWebProces");
  return {
    host: Math.round(residentKiB(a.pid) / 1024),
    web: Math.round(web.reduce((sum, p) => sum + residentKiB(p.pid), 0) / 1024),
  };
}

describe("an agent that stops reading its input", () => {
  it.each([
    // The app may end before the driver has the call's answer: its exit is what counts.
    ["closing the window", async (a: App) => void hostInvoke(a.driver, "window.close").catch(() => undefined)],
    ["SIGTERM", async (a: App) => void process.kill(a.pid, "SIGTERM")],
  ])("cannot hold up sending, the window, or %s", async (_, end) => {
    const a = await withEchoAgent();
    await hostInvoke(a.driver, "rpc_send", { line: JSON.stringify({ cmd: "deaf" }) });
    // Twelve lines of 1 MiB from the page: each call answers at once, the first
    // ones taken into the queue, the rest refused with a clear error.
    const answers = await inPage<string[]>(
      a.driver,
      `async () => {
         const line = "x".repeat(1 << 20);
         const answers = [];
         for (let i = 0; i < 12; i++) {
           answers.push(await window.__veldrane.invoke("rpc_send", { line }).then(() => "ok", (e) => String(e)));
         }
         return answers;
       }`,
    );
    expect(answers[0]).toBe("ok");
    expect(answers.at(-1)).toBe("write: the agent is not reading its input");
    expect(answers.every((x) => x === "ok" || x === "write: the agent is not reading its input")).toBe(true);
    await answersWithinASecond(a.driver);

    await end(a);
    await a.exited(15_000);
  }, 120_000);
});

describe("an agent that writes too much", () => {
  it("a line of 256 MiB becomes a notice with its length, and the lines after it arrive", async () => {
    const a = await withEchoAgent();
    const bytes = 256 * 1024 * 1024;
    await hostInvoke(a.driver, "rpc_send", { line: JSON.stringify({ cmd: "big", bytes }) });
    await hostInvoke(a.driver, "rpc_send", { line: "after the big line" });
    await answersWithinASecond(a.driver);
    await waitForEvent<Line>(a.driver, "rpc:event", (p) => p.data === "after the big line", { timeoutMs: 120_000 });
    const notices = (await inPage<string[]>(
      a.driver,
      `async () => window.__e2eRecorder.events["rpc:stderr"].map((p) => p.data).filter((d) => d.startsWith("[veldrane]"))`,
    ));
    expect(notices).toEqual([
      `[veldrane] dropped a line of ${bytes} bytes from the agent's standard output: longer than 16777216 bytes`,
    ]);
    expect(await inPage<number>(a.driver, `async () => Math.max(...window.__e2eRecorder.events["rpc:event"].map((p) => p.data.length))`))
      .toBeLessThan(1000);
    console.log(`resident memory after the 256 MiB line: ${JSON.stringify(residentMiB(a))} MiB`);
  }, 240_000);

  it("a flood of events for a tab that never opens leaves the window answering", async () => {
    const a = await withEchoAgent();
    const before = residentMiB(a);
    // Only the end is looked for in the page: the recorder would keep 100 MB of events.
    await inPage(
      a.driver,
      `async () => {
         for (const off of window.__e2eRecorder.unlisten.splice(0)) off();
         window.__flood = { done: false };
         await window.__veldrane.listen("rpc:event", ({ data }) => {
           if (data === '{"flood":"done"}') window.__flood.done = true;
         });
       }`,
    );
    await hostInvoke(a.driver, "rpc_send", {
      line: JSON.stringify({ cmd: "flood", bytes: 100_000_000, tabId: "never-opened", lineBytes: 200 }),
    });
    let peak = before;
    for (let i = 0; i < 5; i++) {
      await new Promise((r) => setTimeout(r, 500));
      await answersWithinASecond(a.driver);
      const now = residentMiB(a);
      peak = { host: Math.max(peak.host, now.host), web: Math.max(peak.web, now.web) };
    }
    await waitFor(() => a.driver.executeScript<boolean>("return window.__flood.done"), {
      timeoutMs: 180_000,
      what: "the end of the flood",
    });
    await answersWithinASecond(a.driver);
    console.log(`resident memory before the flood ${JSON.stringify(before)} MiB, highest seen ${JSON.stringify(peak)} MiB`);
  }, 240_000);
});
