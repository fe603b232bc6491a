// Resident memory of the app after start, beside a bare WebKitGTK window.
//
//   scripts/with-display.sh npx vite-node bench/memory.ts
//
// The app starts with the stand-in agent (as the README's run command does);
// after it has settled, the host and every process below it are read from
// /proc (VmRSS). The same is done for WebKitGTK's MiniBrowser showing a tiny
// page, the floor any WebKitGTK window pays under the same (software) rendering.
// Environment: VELDRANE_BINARY (default build/bin/veldrane), BENCH_SETTLE_MS.
import { spawn } from "node:child_process";
import { existsSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { descendants, launchApp, residentKiB } from "../e2e/support";
import { processName } from "../e2e/support/processes";

const SETTLE_MS = Number(process.env.BENCH_SETTLE_MS ?? 4000);
const MINI_BROWSER = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser";

const settle = () => new Promise((r) => setTimeout(r, SETTLE_MS));

function report(label: string, root: number, skip: (name: string) => boolean = () => false): void {
  const rows = [{ pid: root, name: processName(root) ?? "?" }, ...descendants(root).map((p) => ({ pid: p.pid, name: p.name }))]
    .filter((p) => !skip(p.name))
    .map((p) => ({ ...p, mb: residentKiB(p.pid) / 1024 }))
    .filter((p) => p.mb > 0);
  const total = rows.reduce((sum, p) => sum + p.mb, 0);
  console.log(`${label.padEnd(22)} ${total.toFixed(0).padStart(5)} MB  (${rows.map((p) => `${p.name} ${p.mb.toFixed(0)}`).join(", ")})`);
}

const app = await launchApp();
try {
  await settle();
  // The agent is a separate program; its memory is not the app's.
  report("veldrane", app.pid, (name) => name === "node");
} finally {
  await app.close();
}

if (existsSync(MINI_BROWSER)) {
  const home = mkdtempSync(join(tmpdir(), "veldrane-memory-bench-"));
  const browser = spawn(MINI_BROWSER, ["data:text/html,<p>Veldrane</p>"], {
    env: { ...process.env, XDG_CONFIG_HOME: home, XDG_DATA_HOME: home, XDG_CACHE_HOME: home },
    stdio: "ignore",
  });
  try {
    await settle();
    report("bare WebKitGTK window", browser.pid!);
  } finally {
    browser.kill();
    rmSync(home, { recursive: true, force: true });
  }
} else {
  console.log(`bare WebKitGTK window  (skipped: ${MINI_BROWSER} not installed)`);
}
