// CPU use of the app's processes (the agent left out) in the states where
// nothing or little should happen, beside a bare WebKitGTK window doing
// nothing, in one run.
//
//   scripts/with-display.sh npx vite-node bench/idle-cpu.ts
//
// States: a ready tab at rest; three tabs; the window minimised; a plan whose
// running step waits for approval (twice in a row: while the turn's clock
// shows tenths, then the long wait); a streamed answer. Each is measured over
// BENCH_SECONDS (default 20) from the processes' CPU ticks in /proc.
// Figures depend on the machine's load: run it on a quiet machine.
import { spawn } from "node:child_process";
import { existsSync, readFileSync } from "node:fs";
import { By, Key } from "selenium-webdriver";
import { userRendering } from "./user-rendering";
import { descendants, hostInvoke, inPage, waitFor, type App } from "../e2e/support";
import { processName } from "../e2e/support/processes";
import { answerCard, approvalCard, button, composer, launchOnWorkspace, send, VISIBLE_TAB } from "../e2e/thread-driver";

const SECONDS = Number(process.env.BENCH_SECONDS ?? 20);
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

async function cpuPercent(pids: () => number[]): Promise<{ total: number; per: string }> {
  const before = new Map(pids().map((pid) => [pid, ticks(pid)]));
  await new Promise((r) => setTimeout(r, SECONDS * 1000));
  const rows = pids().map((pid) => ({ pid, used: ticks(pid) - (before.get(pid) ?? 0) }));
  const pct = (t: number) => (t / HZ / SECONDS) * 100;
  return {
    total: pct(rows.reduce((s, r) => s + r.used, 0)),
    per: rows.filter((r) => r.used > 0).map((r) => `${processName(r.pid)} ${pct(r.used).toFixed(1)}%`).join(", "),
  };
}

const line = (label: string, r: { total: number; per: string }) =>
  console.log(`${label.padEnd(34)} ${r.total.toFixed(2).padStart(6)} % of a core  (${r.per || "nothing"})`);

async function measure(app: App, label: string): Promise<void> {
  line(label, await cpuPercent(() => appProcesses(app.pid)));
}

if (existsSync(MINI_BROWSER)) {
  const mini = spawn(MINI_BROWSER, ["about:blank"], { stdio: "ignore" });
  await new Promise((r) => setTimeout(r, 5000));
  line("bare WebKitGTK window, at rest", await cpuPercent(() => [mini.pid!, ...descendants(mini.pid!).map((p) => p.pid)]));
  mini.kill();
}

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
