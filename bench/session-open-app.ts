// Opening a saved session of 5,000 messages in the real app (WebKitGTK under
// Xvfb, software rendering) with the stand-in agent, clicked in the sidebar,
// beside one of 20 messages.
//
//   scripts/with-display.sh npx vite-node bench/session-open-app.ts
//   MESSAGES=2000 OPENINGS=5 scripts/with-display.sh npx vite-node bench/session-open-app.ts
//
// Each opening is timed in the page from the click on the session's row: to
// the agent's `$session_loaded` line arriving (the agent reads the file and
// sends it through the host), to the first painted frame showing the session,
// and to a thread that stopped changing (every answer drawn, the view still).
// Between openings a one-message session is opened, so each opening starts
// from a small thread as a user's would. After each opening has settled (and
// BENCH_SETTLE_MS more), the host's and the web process's resident memory
// (VmRSS; Pss for the web process) are read from /proc.
import { mkdirSync, rmSync, writeFileSync } from "node:fs";
import { cpus, loadavg } from "node:os";
import { join } from "node:path";
import { SessionStore, type SessionEntry } from "../agent-sim/src/session-store.ts";
import { inPage, launchApp, makeAppHome, proportionalKiB, residentKiB, waitFor, webProcesses } from "../e2e/support";
import { VISIBLE_TAB, whenReady } from "../e2e/thread-driver";
import { median } from "./chromium-page";
import { longConversation } from "./saved-sessions.data.ts";

const MESSAGES = Number(process.env.MESSAGES ?? 5000);
const OPENINGS = Number(process.env.OPENINGS ?? 3);
const SETTLE_MS = Number(process.env.BENCH_SETTLE_MS ?? 3000);
const LONG = "desktop-bench-long";
const TWENTY = "desktop-bench-twenty";
const SHORT = "desktop-bench-short";

const home = makeAppHome();
const workspace = join(home.root, "ws");
mkdirSync(workspace, { recursive: true });
writeFileSync(join(home.sim, "tabs.json"), JSON.stringify({ nextNumber: 2, activeId: "tab-1", tabs: [{ id: "tab-1", workspaceDir: workspace }] }));
const store = new SessionStore(home.sim);
const meta = (title: string): SessionEntry => ({ kind: "meta", version: 1, workspace, createdAt: "2025-01-31T09:45:00.000Z", title });
const entries = (count: number) => longConversation(count).map((m): SessionEntry => (m.kind === "user" ? { kind: "user", text: m.text } : m));
store.createWith(workspace, LONG, [meta("The long one"), ...entries(MESSAGES)]);
store.createWith(workspace, TWENTY, [meta("Twenty messages"), ...entries(20)]);
store.createWith(workspace, SHORT, [meta("The short one"), { kind: "user", text: "hello" }]);

interface Opening {
  loadedMs: number;
  firstPaintMs: number;
  settledMs: number;
  longestFrameMs: number;
  hostMiB: number;
  webMiB: number;
  webPssMiB: number;
  elements: number;
}

// Runs in the page: clicks the row, then watches frames until the thread has settled.
const OPEN_IN_PAGE = `async (tab, name) => {
  const root = document.querySelector(tab);
  const scroller = root.querySelector('[data-testid="thread-scroller"]');
  let loadedAt = 0;
  const unlisten = await window.__veldrane.listen("rpc:event", (p) => {
    if (!loadedAt && p.data.includes('"$session_loaded"')) loadedAt = performance.now();
  });
  const frame = () => new Promise((r) => requestAnimationFrame(r));
  // The long session shows once the short one's only message has given way to its items.
  const shows = () => root.querySelectorAll('[data-testid="message"]').length > 0 &&
    !Array.from(root.querySelectorAll('[data-kind="user"] .user-text'), (el) => el.textContent).includes("hello");
  const start = performance.now();
  root.querySelector('[data-session="' + name + '"] .session-open').click();
  let firstPaint = 0, last = start, longest = 0, stable = 0, height = -1, top = -1;
  for (;;) {
    const now = await frame();
    longest = Math.max(longest, now - last);
    last = now;
    if (!firstPaint && shows()) {
      await new Promise((r) => setTimeout(r, 0));
      firstPaint = performance.now();
    }
    const still = scroller.scrollHeight === height && scroller.scrollTop === top;
    height = scroller.scrollHeight;
    top = scroller.scrollTop;
    stable = firstPaint && still && !root.querySelector(".md[data-drawing]") ? stable + 1 : 0;
    if (stable >= 3) break;
    if (now - start > 120000) throw new Error("the thread did not settle within two minutes: " + JSON.stringify({ firstPaint, loadedAt, height, top, drawing: !!root.querySelector(".md[data-drawing]"), users: root.querySelectorAll('[data-kind="user"]').length }));
  }
  unlisten();
  return { loadedMs: loadedAt - start, firstPaintMs: firstPaint - start, settledMs: performance.now() - start, longestFrameMs: longest };
}`;

const app = await launchApp({ home, env: { VELDRANE_SIM_API_KEY: "sk-bench", MESA_SHADER_CACHE_DISABLE: "true" } });
const openings: Record<string, Opening[]> = { [TWENTY]: [], [LONG]: [] };

async function memory(): Promise<Pick<Opening, "hostMiB" | "webMiB" | "webPssMiB" | "elements">> {
  await new Promise((r) => setTimeout(r, SETTLE_MS));
  const web = webProcesses(app.pid);
  return {
    hostMiB: residentKiB(app.pid) / 1024,
    webMiB: web.reduce((sum, pid) => sum + residentKiB(pid), 0) / 1024,
    webPssMiB: web.reduce((sum, pid) => sum + proportionalKiB(pid), 0) / 1024,
    elements: await app.driver.executeScript<number>("return document.getElementsByTagName('*').length"),
  };
}
try {
  await whenReady(app);
  // An opening may take longer than a test's script is allowed.
  await app.driver.manage().setTimeouts({ script: 300_000 });
  await waitFor(
    async () => (await app.driver.executeScript<number>(`return document.querySelectorAll('${VISIBLE_TAB} [data-session]').length`)) === 3,
    { what: "the sessions in the sidebar" },
  );
  for (let i = 0; i < OPENINGS; i++) {
    for (const name of [TWENTY, LONG]) {
      await inPage(app.driver, `(tab, name) => document.querySelector(tab + ' [data-session="' + name + '"] .session-open').click()`, VISIBLE_TAB, SHORT);
      await waitFor(
        async () => (await app.driver.executeScript<number>(`return document.querySelectorAll('${VISIBLE_TAB} [data-testid="message"]').length`)) === 1,
        { timeoutMs: 60_000, what: "the short session" },
      );
      const result = await inPage<Opening | { pageError: string }>(app.driver, OPEN_IN_PAGE, VISIBLE_TAB, name);
      if ("pageError" in result) throw new Error(result.pageError);
      openings[name].push({ ...result, ...(await memory()) });
    }
  }
} finally {
  await app.close();
  rmSync(home.root, { recursive: true, force: true });
}

const f = (ms: number) => ms.toFixed(0).padStart(7);
console.log(`opening a saved session of 20 and of ${MESSAGES} messages in the real app, ${OPENINGS} times each`);
console.log(`machine: ${cpus().length} cores, load average ${loadavg()[0].toFixed(1)} (figures grow with the load)`);
console.log("  messages │ from the click: $session_loaded │ first paint │ settled  │ longest frame │ host MiB │ web MiB (Pss) │ elements");
for (const [name, count] of [[TWENTY, 20], [LONG, MESSAGES]] as const) {
  for (const o of openings[name]) {
    console.log(
      `  ${String(count).padStart(8)} │ ${f(o.loadedMs)} ms                   │ ${f(o.firstPaintMs)} ms  │ ${f(o.settledMs)} ms │ ${f(o.longestFrameMs)} ms    │ ` +
        `${o.hostMiB.toFixed(0).padStart(8)} │ ${o.webMiB.toFixed(0).padStart(7)} (${o.webPssMiB.toFixed(0)}) │ ${String(o.elements).padStart(8)}`,
    );
  }
  const runs = openings[name];
  console.log(
    `  median of ${count}: loaded ${median(runs.map((o) => o.loadedMs)).toFixed(0)} ms, first paint ${median(runs.map((o) => o.firstPaintMs)).toFixed(0)} ms, ` +
      `settled ${median(runs.map((o) => o.settledMs)).toFixed(0)} ms, web process ${median(runs.map((o) => o.webMiB)).toFixed(0)} MiB`,
  );
}
