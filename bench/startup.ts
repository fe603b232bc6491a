// Start-up and idle memory of the app, beside a bare WebKitGTK window, in
// alternating runs on one display.
//
//   scripts/with-display.sh npx vite-node bench/startup.ts
//
// Each run starts from a fresh home (HOME and the XDG folders). For the app
// (build/bin/veldrane with the stand-in agent, as a new user starts it) it
// reads:
//   mapped         launch → the window is mapped (the window manager's frame
//                  appears: a MapNotify on the root window, seen through xev)
//   first command  launch → the agent receives its first command line (the
//                  agent runs behind bench/stamp-first-command.sh, which notes
//                  the time of the first line it relays)
//   PSS            after settling, the proportional set size of the host and
//                  every process below it, the agent and its children left out
//                  (/proc/<pid>/smaps_rollup)
//   private        the same processes' private memory (USS): PSS also counts a
//                  share of the libraries that depends on how many other
//                  processes on the machine (other WebKit windows) map them
// and the same for WebKitGTK's MiniBrowser on about:blank (mapped, PSS, private).
// Figures depend on the machine's load: run it on a quiet machine.
// Environment: VELDRANE_BINARY (default build/bin/veldrane), BENCH_RUNS
// (default 5 of each), BENCH_SETTLE_MS (default 6000), BENCH_APP_ENV (more
// environment for the app only, "NAME=value NAME=value", e.g.
// WEBKIT_DISABLE_COMPOSITING_MODE=1 to compare the web view's rendering paths).
import { spawn, type ChildProcess } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { createInterface } from "node:readline";
import { descendants, isAlive, memoryKiB, repoRoot, simAgentCli } from "../e2e/support";
import { processName } from "../e2e/support/processes";

const RUNS = Number(process.env.BENCH_RUNS ?? 5);
const SETTLE_MS = Number(process.env.BENCH_SETTLE_MS ?? 6000);
const BINARY = process.env.VELDRANE_BINARY ?? join(repoRoot, "build/bin/veldrane");
const MINI_BROWSER = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser";
const STAMP_SCRIPT = join(repoRoot, "bench/stamp-first-command.sh");

const now = () => performance.timeOrigin + performance.now();
const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));

/** Times at which a top-level window was mapped on this display. */
class MapWatch {
  private readonly xev: ChildProcess;
  private readonly maps: number[] = [];
  private pendingMap = false;

  constructor() {
    // Line-buffered, so each event is read when it happens.
    this.xev = spawn("stdbuf", ["-oL", "xev", "-root", "-event", "substructure"], { stdio: ["ignore", "pipe", "ignore"] });
    createInterface({ input: this.xev.stdout! }).on("line", (line) => {
      if (line.startsWith("MapNotify event")) this.pendingMap = true;
      else if (this.pendingMap) {
        this.pendingMap = false;
        // The window manager's own pop-ups are override-redirect; a managed window is not.
        if (/override NO/.test(line)) this.maps.push(now());
      }
    });
  }

  async firstAfter(t0: number, timeoutMs = 30_000): Promise<number> {
    const end = now() + timeoutMs;
    while (now() < end) {
      const t = this.maps.find((m) => m >= t0);
      if (t !== undefined) return t;
      await sleep(5);
    }
    throw new Error("no window was mapped");
  }

  stop(): void {
    this.xev.kill();
  }
}

function cmdline(pid: number): string {
  try {
    return readFileSync(`/proc/${pid}/cmdline`, "utf8").replaceAll("\0", " ");
  } catch {
    return "";
  }
}

/** The process tree below `root`, without the subtrees whose command line `skip` accepts. */
function tree(root: number, skip: (cmd: string) => boolean = () => false): Array<{ pid: number; name: string }> {
  const below = descendants(root);
  const skipped = new Set<number>();
  for (const p of below) {
    if (skipped.has(p.pid) || !skip(cmdline(p.pid))) continue;
    skipped.add(p.pid);
    for (const d of descendants(p.pid)) skipped.add(d.pid);
  }
  return [{ pid: root, name: processName(root) ?? "?" }, ...below.filter((p) => !skipped.has(p.pid)).map((p) => ({ pid: p.pid, name: p.name }))];
}

function treeMemory(procs: Array<{ pid: number; name: string }>): { pss: number; priv: number; per: string } {
  const rows = procs.map((p) => ({ ...p, ...memoryKiB(p.pid) })).filter((p) => p.pss > 0);
  const mb = (kib: number) => kib / 1024;
  return {
    pss: mb(rows.reduce((sum, p) => sum + p.pss, 0)),
    priv: mb(rows.reduce((sum, p) => sum + p.priv, 0)),
    per: rows.map((p) => `${p.name} ${mb(p.pss).toFixed(0)}/${mb(p.priv).toFixed(0)}`).join(", "),
  };
}

function freshHome(): { root: string; env: NodeJS.ProcessEnv } {
  const root = mkdtempSync(join(tmpdir(), "veldrane-startup-bench-"));
  const dirs = { HOME: "home", XDG_CONFIG_HOME: "config", XDG_DATA_HOME: "data", XDG_CACHE_HOME: "cache", TMPDIR: "tmp", VELDRANE_SIM_HOME: "sim" };
  const env: NodeJS.ProcessEnv = {
    ...process.env,
    // Both windows alike: no accessibility bridge, no shader cache left behind.
    NO_AT_BRIDGE: "1",
    MESA_SHADER_CACHE_DISABLE: "true",
  };
  for (const [name, dir] of Object.entries(dirs)) {
    env[name] = join(root, dir);
    mkdirSync(join(root, dir));
  }
  return { root, env };
}

/** Ends a process started here and whatever it left behind. */
async function end(child: ChildProcess, procs: number[]): Promise<void> {
  child.kill("SIGTERM");
  const deadline = now() + 5000;
  while (now() < deadline && [child.pid!, ...procs].some(isAlive)) await sleep(50);
  for (const pid of [child.pid!, ...procs]) {
    if (isAlive(pid)) {
      try {
        process.kill(pid, "SIGKILL");
      } catch {
        // Gone meanwhile.
      }
    }
  }
}

interface Run {
  mapped: number;
  firstCommand?: number;
  pss: number;
  priv: number;
  per: string;
}

async function runApp(watch: MapWatch): Promise<Run> {
  const { root, env } = freshHome();
  const stamp = join(root, "first-command");
  env.VELDRANE_CLI = `bash ${STAMP_SCRIPT} ${stamp} ${simAgentCli}`;
  // The start-up update check asks no real server.
  env.VELDRANE_UPDATE_ENDPOINTS = "http://127.0.0.1:9/latest.json";
  for (const pair of (process.env.BENCH_APP_ENV ?? "").split(/\s+/).filter(Boolean)) {
    const eq = pair.indexOf("=");
    if (eq > 0) env[pair.slice(0, eq)] = pair.slice(eq + 1);
  }
  const t0 = now();
  const app = spawn(BINARY, [], { env, stdio: "ignore" });
  let procs: number[] = [];
  try {
    const mapped = (await watch.firstAfter(t0)) - t0;
    const deadline = now() + 30_000;
    while (!existsSync(stamp) || readFileSync(stamp, "utf8").trim() === "") {
      if (now() > deadline) throw new Error("the agent received no command");
      await sleep(5);
    }
    const firstCommand = Number(readFileSync(stamp, "utf8").trim()) / 1e6 - t0;
    await sleep(SETTLE_MS);
    const all = tree(app.pid!);
    procs = all.map((p) => p.pid);
    return { mapped, firstCommand, ...treeMemory(tree(app.pid!, (cmd) => cmd.includes(STAMP_SCRIPT))) };
  } finally {
    await end(app, procs);
    rmSync(root, { recursive: true, force: true });
  }
}

async function runBare(watch: MapWatch): Promise<Run> {
  const { root, env } = freshHome();
  const t0 = now();
  const browser = spawn(MINI_BROWSER, ["about:blank"], { env, stdio: "ignore" });
  let procs: number[] = [];
  try {
    const mapped = (await watch.firstAfter(t0)) - t0;
    await sleep(SETTLE_MS);
    const all = tree(browser.pid!);
    procs = all.map((p) => p.pid);
    return { mapped, ...treeMemory(all) };
  } finally {
    await end(browser, procs);
    rmSync(root, { recursive: true, force: true });
  }
}

const memoryText = (r: { pss: number; priv: number }) =>
  `PSS ${r.pss.toFixed(0).padStart(4)} MB, private ${r.priv.toFixed(0).padStart(4)} MB`;

const median = (xs: number[]) => {
  const s = [...xs].sort((a, b) => a - b);
  const mid = s.length >> 1;
  return s.length % 2 ? s[mid] : (s[mid - 1] + s[mid]) / 2;
};

if (!existsSync(MINI_BROWSER)) throw new Error(`${MINI_BROWSER} is not installed (Debian package libwebkit2gtk-4.1-0)`);
if (!existsSync(BINARY)) throw new Error(`${BINARY} is not built (scripts/build.sh)`);

const watch = new MapWatch();
await sleep(500);
const app: Run[] = [];
const bare: Run[] = [];
try {
  for (let i = 0; i < RUNS; i++) {
    const b = await runBare(watch);
    bare.push(b);
    console.log(`bare   run ${i + 1}: mapped ${b.mapped.toFixed(0).padStart(5)} ms${" ".repeat(29)}${memoryText(b)}  (${b.per})`);
    const a = await runApp(watch);
    app.push(a);
    console.log(
      `app    run ${i + 1}: mapped ${a.mapped.toFixed(0).padStart(5)} ms, first command ${a.firstCommand!.toFixed(0).padStart(5)} ms, ${memoryText(a)}  (${a.per})`,
    );
  }
} finally {
  watch.stop();
}

const bareMapped = median(bare.map((r) => r.mapped));
const bareMem = { pss: median(bare.map((r) => r.pss)), priv: median(bare.map((r) => r.priv)) };
const appMapped = median(app.map((r) => r.mapped));
const appFirst = median(app.map((r) => r.firstCommand!));
const appMem = { pss: median(app.map((r) => r.pss)), priv: median(app.map((r) => r.priv)) };
console.log(`\nmedians of ${RUNS} alternating runs each (settled ${SETTLE_MS} ms; per process: PSS/private MB):`);
console.log(`bare WebKitGTK window  mapped ${bareMapped.toFixed(0).padStart(5)} ms                          ${memoryText(bareMem)}`);
console.log(`veldrane               mapped ${appMapped.toFixed(0).padStart(5)} ms, first command ${appFirst.toFixed(0).padStart(5)} ms, ${memoryText(appMem)}`);
console.log(
  `ratios: first command / bare mapped ${(appFirst / bareMapped).toFixed(2)}×, ` +
    `PSS ${(appMem.pss / bareMem.pss).toFixed(2)}×, private ${(appMem.priv / bareMem.priv).toFixed(2)}× the bare window's`,
);
