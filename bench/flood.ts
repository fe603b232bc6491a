// Resident memory of the app while an agent floods it with events: the goal is a
// flat line, the peak under twice the idle figure. Run by hand (not part of the
// test command):
//
//   scripts/with-display.sh npx vite-node bench/flood.ts
//
// The fixture agent writes FLOOD_BYTES (default 1 GB) of model.delta events for a
// tab that never opens, as fast as the host takes them. Printed: the host's and the
// web process's resident memory at idle, the highest seen while sampling every
// 250 ms, and their peak (VmHWM) at the end; how long the flood took; and the
// longest a WebDriver call waited for the window meanwhile. Compare against another
// build with VELDRANE_BINARY (for example today's build/bin/veldrane of an older
// checkout).
//
// Environment: VELDRANE_BINARY, FLOOD_BYTES, FLOOD_LINE_BYTES, FLOOD_TIMEOUT_S.
import { readFileSync } from "node:fs";
import { fixtureCli, hostInvoke, inPage, launchApp, residentKiB, webProcesses, type App } from "../e2e/support";

const BYTES = Number(process.env.FLOOD_BYTES ?? 1e9);
const LINE_BYTES = Number(process.env.FLOOD_LINE_BYTES ?? 200);
const TIMEOUT_S = Number(process.env.FLOOD_TIMEOUT_S ?? 1800);

interface Figures {
  host: number;
  web: number;
}

const mib = (kib: number) => Math.round(kib / 1024);

function peakKiB(pid: number): number {
  try {
    const match = /^VmHWM:\s+(\d+)\s+kB/m.exec(readFileSync(`/proc/${pid}/status`, "utf8"));
    return match ? Number(match[1]) : 0;
  } catch {
    return 0;
  }
}

function resident(app: App): Figures {
  return {
    host: mib(residentKiB(app.pid)),
    web: mib(webProcesses(app.pid).reduce((sum, pid) => sum + residentKiB(pid), 0)),
  };
}

function peaks(app: App): Figures {
  return {
    host: mib(peakKiB(app.pid)),
    web: mib(webProcesses(app.pid).reduce((sum, pid) => sum + peakKiB(pid), 0)),
  };
}

const row = (label: string, f: Figures, idle?: Figures) =>
  console.log(
    `${label.padEnd(26)} host ${String(f.host).padStart(6)} MiB` +
      (idle ? ` (${(f.host / idle.host).toFixed(2)}x idle)` : "            ") +
      `   web process ${String(f.web).padStart(6)} MiB` +
      (idle ? ` (${(f.web / idle.web).toFixed(2)}x idle)` : ""),
  );

const app = await launchApp({ cli: fixtureCli("echo-agent.mjs") });
try {
  await hostInvoke(app.driver, "rpc_spawn"); // null when the page has started it already
  await new Promise((r) => setTimeout(r, 4000));
  const idle = resident(app);
  await inPage(
    app.driver,
    `async () => {
       window.__flood = { done: false };
       await window.__veldrane.listen("rpc:event", ({ data }) => {
         if (data === '{"flood":"done"}') window.__flood.done = true;
       });
     }`,
  );
  console.log(`flood: ${(BYTES / 1e9).toFixed(2)} GB of events of ${LINE_BYTES} bytes for a tab that never opens`);
  row("idle", idle);

  const start = performance.now();
  await hostInvoke(app.driver, "rpc_send", {
    line: JSON.stringify({ cmd: "flood", bytes: BYTES, tabId: "never-opened", lineBytes: LINE_BYTES }),
  });
  let highest = idle;
  let slowestCall = 0;
  let done = false;
  while (!done) {
    if (performance.now() - start > TIMEOUT_S * 1000) throw new Error(`the flood did not end within ${TIMEOUT_S} s`);
    await new Promise((r) => setTimeout(r, 250));
    const now = resident(app);
    highest = { host: Math.max(highest.host, now.host), web: Math.max(highest.web, now.web) };
    const asked = performance.now();
    done = await app.driver.executeScript<boolean>("return window.__flood.done");
    slowestCall = Math.max(slowestCall, performance.now() - asked);
  }
  const seconds = (performance.now() - start) / 1000;
  row("highest seen (VmRSS)", highest, idle);
  row("peak at the end (VmHWM)", peaks(app), idle);
  console.log(
    `flood took ${seconds.toFixed(1)} s (${(BYTES / 1e6 / seconds).toFixed(1)} MB/s); ` +
      `slowest WebDriver call meanwhile ${Math.round(slowestCall)} ms`,
  );
} finally {
  await app.close();
}
