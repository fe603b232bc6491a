// CPU use of the app's processes (the agent left out) in the states where
// nothing or little should happen, beside a bare WebKitGTK window doing
// nothing, in one run.
//
//   scripts/with-display.sh npx vite-node bench/idle-cpu.ts
//
// States: a ready tab at rest; three tabs; the window minimised; a plan whose
// running step waits for approval (twice in a row: while the turn's clock
// shows tenths, then the long wait); a streamed answer. Each is measured over
// BENCH_SECONDS (default 20) from the processes' CPU ticks in /proc, in
// BENCH_WINDOWS (default 5) equal windows: printed in % of one core are the
// whole figure, the median window and the range.
// Figures depend on the machine's load: run it on a quiet machine.
import { spawn } from "node:child_process";
import { existsSync, readFileSync } from "node:fs";
import { By, Key } from "selenium-webdriver";
import { userRendering } from "./user-rendering";
import { descendants, hostInvoke, inPage, waitFor, type App } from "../e2e/support";
import { processName } from "../e2e/support/processes";
import { answerCard, approvalCard, button, composer, launchOnWorkspace, send, VISIBLE_TAB } from "../e2e/thread-driver";

const SECONDS = Number(process.env.BENCH_SECONDS ?? 20);
const WINDOWS = Number(process.env.BENCH_WINDOWS ?? 5);
const MINI_BROWSER = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser";
const HZ = 100;

function ticks(pid: number): number {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
    const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
    return Number(fields[11]) + Number(fields[12]);
  } catch {
    return 0;
  }
}

/** The app's processes: the host and what it started, without the agent and its children. */
function appProcesses(root: number): number[] {
  const all = [{ pid: root, name: processName(root) ?? "" }, ...descendants(root)];
  const agents = new Set(all.filter((p) => p.name === "node").map((p) => p.pid));
  const underAgent = new Set(agents);
  for (const a of agents) for (const d of descendants(a)) underAgent.add(d.pid);
  return all.filter((p) => !underAgent.has(p.pid)).map((p) => p.pid);
}

interface CpuFigures {
  /** Over the whole measurement (BENCH_SECONDS). */
  mean: number;
  /** The median and the range of its WINDOWS equal windows. */
  median: number;
  min: number;
  max: number;
  per: string;
}

/**
 * CPU use over BENCH_SECONDS, taken in WINDOWS equal windows. On a virtual
 * machine every wake-up and system call can cost several times more for a few
 * seconds, whatever runs (a pipe ping-pong beside the app slows down in the
 * same seconds): the median window shows the state's own cost, the mean and
 * the range what such spells add.
 */
async function cpuPercent(pids: () => number[]): Promise<CpuFigures> {
  const seconds = SECONDS / WINDOWS;
  const pct = (t: number, s: number) => (t / HZ / s) * 100;
  const first = new Map(pids().map((pid) => [pid, ticks(pid)]));
  const windows: number[] = [];
  for (let i = 0; i < WINDOWS; i++) {
    const before = new Map(pids().map((pid) => [pid, ticks(pid)]));
    await new Promise((r) => setTimeout(r, seconds * 1000));
    windows.push(pct(pids().reduce((sum, pid) => sum + ticks(pid) - (before.get(pid) ?? ticks(pid)), 0), seconds));
  }
  const rows = pids().map((pid) => ({ pid, used: ticks(pid) - (first.get(pid) ?? 0) }));
  const sorted = [...windows].sort((a, b) => a - b);
  return {
    mean: pct(rows.reduce((sum, r) => sum + r.used, 0), SECONDS),
    median: sorted[Math.floor(sorted.length / 2)],
    min: sorted[0],
    max: sorted[sorted.length - 1],
    per: rows.filter((r) => r.used > 0).map((r) => `${processName(r.pid)} ${pct(r.used, SECONDS).toFixed(1)}%`).join(", "),
  };
}

const line = (label: string, r: CpuFigures) =>
  console.log(
    `${label.padEnd(36)} ${r.mean.toFixed(2).padStart(6)} %   median ${r.median.toFixed(2).padStart(6)} %   ` +
      `range ${r.min.toFixed(2)}–${r.max.toFixed(2)}   (${r.per || "nothing"})`,
  );

async function measure(app: App, label: string): Promise<void> {
  line(label, await cpuPercent(() => appProcesses(app.pid)));
}

// The floor for a waiting plan: a bare window drawing what the app's beat draws,
// a dot's opacity and a shimmer's offset every 200 ms and a clock's text once a
// second between beats, on the same painting path as the app.
const BEATING_PAGE =
  "data:text/html," +
  encodeURIComponent(`<body style="background:#222;color:#ddd;font:13px sans-serif">
<span id=dot style="display:inline-block;width:6px;height:6px;border-radius:3px;background:#4a8;will-change:opacity"></span>
<span style="display:inline-block;overflow:hidden;width:60px"><span id=shine style="display:inline-block;width:20px;height:10px;background:#fff3;will-change:transform"></span></span>
<span id=clock style="display:inline-block;width:4ch;contain:strict;height:1.2em">0s</span>
<script>let n=0,s=0;setInterval(()=>{n++;dot.style.opacity=String(0.4+0.5*Math.abs(Math.sin(n*Math.PI/7)));shine.style.transform="translateX("+(n%8)*8+"px)"},200);
setTimeout(()=>setInterval(()=>{clock.textContent=++s+"s"},1000),100)</script></body>`);

async function bareWindow(label: string, url: string): Promise<void> {
  if (!existsSync(MINI_BROWSER)) return;
  const software = userRendering() === "software";
  const env = software
    ? { ...process.env, WEBKIT_DISABLE_COMPOSITING_MODE: "1", GDK_GL: "disable", WEBKIT_DISABLE_DMABUF_RENDERER: "1" }
    : process.env;
  const mini = spawn(MINI_BROWSER, [url], { stdio: "ignore", env });
  await new Promise((r) => setTimeout(r, 5000));
  line(label, await cpuPercent(() => [mini.pid!, ...descendants(mini.pid!).map((p) => p.pid)]));
  mini.kill();
}

await bareWindow("bare WebKitGTK window, at rest", "about:blank");
await bareWindow("bare window drawing six frames a second", BEATING_PAGE);

const { app } = await launchOnWorkspace({ VELDRANE_SIM_FAST: "0", VELDRANE_RENDERING: userRendering(), VELDRANE_SIM_TOKEN_PAUSE_MS: "40" });
try {
  await new Promise((r) => setTimeout(r, 3000));
  await measure(app, "veldrane, a ready tab at rest");

  for (let tabs = 2; tabs <= 3; tabs++) await (await app.driver.findElement(By.css(`${VISIBLE_TAB} .tabbar-new`))).click();
  // New tabs start their sessions for a few seconds; at rest begins after that.
  await new Promise((r) => setTimeout(r, 8000));
  await measure(app, "veldrane, three tabs at rest");
  await (await app.driver.findElements(By.css(`${VISIBLE_TAB} [role="tab"]`)))[0].click();

  await send(app, "plan the release");
  await answerCard(app, "plan confirmation", "Approve");
  await button(app, approvalCard("plan checkpoint"), "Continue");
  // The turn's clock shows tenths for its first ten seconds, whole seconds after:
  // the first window is what a quick reader sees, the second a long wait.
  // With the running step in view: its dot breathes (out of view it would stand still).
  await inPage(app.driver, `() => document.querySelector('.task-dot[data-state="running"]')?.scrollIntoView({ block: "center" })`);
  await measure(app, "veldrane, a plan step awaiting approval");
  await measure(app, "  … the same, still waiting");
  await answerCard(app, "plan checkpoint", "Continue");
  await answerCard(app, "plan revision", "Approve rewrite");

  await new Promise((r) => setTimeout(r, 2000));
  await send(app, "long");
  await measure(app, "veldrane, streaming a long answer");
  await (await composer(app)).sendKeys(Key.ESCAPE);
  // Minimised means at rest: the stopped turn has ended before the window goes.
  await waitFor(async () => (await app.driver.findElements(By.css(`${VISIBLE_TAB} [data-testid="composer-busy"]`))).length === 0, {
    timeoutMs: 30_000,
    what: "the stopped turn to end",
  });

  await hostInvoke(app.driver, "window.minimize");
  await new Promise((r) => setTimeout(r, 2000));
  await measure(app, "veldrane, minimised");
} finally {
  await app.close();
}
