// Resident memory of the real app while one conversation takes three long
// answers, and after it is let go.
//
//   scripts/with-display.sh npx vite-node bench/long-answers.ts
//
// The stand-in agent answers "long_rich" three times in one tab: about 200 KB
// of Markdown each (headings, inline and display math, tables, lists, code).
// Printed after each step, once the page has drawn everything and the figures
// have had time to settle: the host's and the web process's resident memory
// (VmRSS, and Pss for the web process: its share of pages it shares with the
// host's other WebKit processes), the web process's private memory
// (Private_Clean + Private_Dirty: what is its own), and the page's element
// count.
//
// Steps: the start; a short answer that uses what a long one does (math, code,
// a table: the typesetter, the highlighter and their fonts are loaded once and
// kept) and New chat, the floor a long conversation is let go to; the long
// answers; New chat (Ctrl+N); the long conversation opened again from the
// sidebar; another (short) saved session opened in its place; that tab closed
// (a second tab, open from the start, keeps the window open). Each answer row
// is read after a look of the engine's memory pressure handler (every ten
// seconds on the software path), the rows after letting go twenty seconds on.
//
// The app draws the way it would for a person on this machine (see
// user-rendering.ts): under WebDriver it would otherwise keep compositing,
// whose software GL holds memory a person's session never has.
//
// Environment: VELDRANE_BINARY (compare another build), ANSWERS (default 3),
// BENCH_SETTLE_MS (default 12000), BENCH_RELEASE_MS (after letting go, default
// 20000), PAUSE_MS
// (the agent's pause between deltas of 600 characters: 30 is about 20 KB/s;
// unset, the answer comes as fast as the relay delivers it).
import { writeFileSync } from "node:fs";
import { cpus, loadavg } from "node:os";
import { join } from "node:path";
import { By } from "selenium-webdriver";
import { SessionStore } from "../agent-sim/src/session-store.ts";
import { inPage, memoryKiB, residentKiB, waitFor, webProcesses, type App } from "../e2e/support";
import { press } from "../e2e/keys";
import { launchOnWorkspace, send, VISIBLE_TAB } from "../e2e/thread-driver";
import { userRendering } from "./user-rendering";

const ANSWERS = Number(process.env.ANSWERS ?? 3);
const SETTLE_MS = Number(process.env.BENCH_SETTLE_MS ?? 12000);
const RELEASE_MS = Number(process.env.BENCH_RELEASE_MS ?? 20000);

const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));
const mib = (kib: number) => kib / 1024;

interface Row {
  label: string;
  host: number;
  web: number;
  webPss: number;
  webPrivate: number;
  elements: number;
}

const rows: Row[] = [];

async function measure(app: App, label: string, settleMs = SETTLE_MS): Promise<void> {
  await sleep(settleMs);
  const web = webProcesses(app.pid);
  const elements = await app.driver.executeScript<number>("return document.getElementsByTagName('*').length");
  const webMemory = web.map(memoryKiB);
  const row = {
    label,
    host: mib(residentKiB(app.pid)),
    web: mib(web.reduce((sum, pid) => sum + residentKiB(pid), 0)),
    webPss: mib(webMemory.reduce((sum, m) => sum + m.pss, 0)),
    webPrivate: mib(webMemory.reduce((sum, m) => sum + m.priv, 0)),
    elements,
  };
  rows.push(row);
  console.log(format(row));
}

function format(r: Row): string {
  const start = rows[0];
  const growth = (now: number, then: number) =>
    (start && r !== start ? ` (${now - then >= 0 ? "+" : ""}${(now - then).toFixed(0)})` : "").padEnd(8);
  return (
    `${r.label.padEnd(34)} host ${r.host.toFixed(0).padStart(5)} MiB   web ${r.web.toFixed(0).padStart(5)} MiB${growth(r.web, start?.web ?? 0)}` +
    `  web Pss ${r.webPss.toFixed(0).padStart(5)} MiB   web private ${r.webPrivate.toFixed(0).padStart(5)} MiB${growth(r.webPrivate, start?.webPrivate ?? 0)}` +
    `  elements ${String(r.elements).padStart(7)}`
  );
}

/** Clicks the row of the saved session `name` in the sidebar. */
function openSession(app: App, name: string): Promise<unknown> {
  return inPage(app.driver, `(tab, name) => document.querySelector(tab + ' [data-session="' + name + '"] .session-open').click()`, VISIBLE_TAB, name);
}

/** Ctrl+N, and the thread empty. */
async function newChat(app: App): Promise<void> {
  await app.driver.executeScript("document.activeElement && document.activeElement.blur && document.activeElement.blur()");
  await press(app, "ctrl+n");
  await waitFor(async () => (await app.driver.findElements(By.css(`${VISIBLE_TAB} [data-testid="message"]`))).length === 0, {
    what: "an empty conversation after Ctrl+N",
  });
}

/** Waits until the last answer has ended and every block of it is drawn. */
async function answerSettled(app: App, answers: number): Promise<void> {
  await waitFor(
    () =>
      inPage<boolean>(
        app.driver,
        `(tab, n) => {
           const answers = document.querySelectorAll(tab + ' [data-testid="message"][data-kind="assistant"]');
           const last = answers[answers.length - 1];
           return answers.length >= n && last.dataset.pending === "false" && !last.querySelector(".md[data-drawing]") &&
             !document.querySelector(tab + ' [data-testid="running-pill"]');
         }`,
        VISIBLE_TAB,
        answers,
      ),
    { timeoutMs: 600_000, intervalMs: 500, what: `answer ${answers} drawn whole` },
  );
}

// Paced like a model (600 characters per pause), or as fast as the relay delivers.
const pace: Record<string, string> = process.env.PAUSE_MS ? { VELDRANE_SIM_FAST: "0", VELDRANE_SIM_TOKEN_PAUSE_MS: process.env.PAUSE_MS } : {};
const rendering = userRendering();
const OTHER_SESSION = "desktop-bench-other";
const { app } = await launchOnWorkspace({ ...pace, VELDRANE_RENDERING: rendering }, (home, workspace) => {
  writeFileSync(
    join(home.sim, "tabs.json"),
    JSON.stringify({ nextNumber: 3, activeId: "tab-1", tabs: [{ id: "tab-1", workspaceDir: workspace }, { id: "tab-2", workspaceDir: workspace }] }),
  );
  new SessionStore(home.sim).createWith(workspace, OTHER_SESSION, [
    { kind: "meta", version: 1, workspace, createdAt: "2025-01-31T09:45:00.000Z", title: "Another, short one" },
    { kind: "user", text: "hello" },
    { kind: "assistant", turn: 1, segments: [{ kind: "text", text: "Hello! What shall we work on?" }] },
  ]);
});
try {
  await app.driver.manage().setTimeouts({ script: 120_000 });
  console.log(`${ANSWERS} answers of about 200 KB of Markdown in one conversation, the real app under Xvfb, ${process.env.PAUSE_MS ? `600 characters every ${process.env.PAUSE_MS} ms` : "as fast as the relay delivers"}`);
  console.log(`machine: ${cpus().length} cores, load average ${loadavg()[0].toFixed(1)}, ${rendering} rendering`);
  await measure(app, "start");
  await send(app, "Show me a sample answer");
  await answerSettled(app, 1);
  await newChat(app);
  await measure(app, `a short answer, New chat, ${RELEASE_MS / 1000} s later`, RELEASE_MS);
  const floor = rows[rows.length - 1];
  for (let i = 1; i <= ANSWERS; i++) {
    await send(app, "long_rich");
    await answerSettled(app, i);
    await measure(app, `after answer ${i}`);
  }
  // The conversation is on disk now; its row in the sidebar opens it again below.
  const session = await inPage<string>(
    app.driver,
    `(tab) => document.querySelector(tab + ' [data-session][aria-current="true"]')?.getAttribute("data-session") ?? ""`,
    VISIBLE_TAB,
  );
  await newChat(app);
  await measure(app, `New chat, ${RELEASE_MS / 1000} s later`, RELEASE_MS);
  const newChatRow = rows[rows.length - 1];

  if (session) {
    await openSession(app, session);
    await answerSettled(app, ANSWERS);
    await measure(app, "the conversation opened again");
  } else console.log("(the conversation was not in the sidebar; not opened again)");

  await openSession(app, OTHER_SESSION);
  await waitFor(async () => (await app.driver.findElements(By.css(`${VISIBLE_TAB} [data-testid="message"]`))).length === 2, {
    timeoutMs: 60_000,
    what: "the short session in the tab",
  });
  await measure(app, `another session opened, ${RELEASE_MS / 1000} s later`, RELEASE_MS);
  const otherRow = rows[rows.length - 1];

  // The second tab keeps the window open when the first one closes.
  const first = await inPage<string>(app.driver, `() => document.querySelector('.tabbar-tabs [role="tab"][aria-selected="true"]').dataset.tabId`);
  await inPage(
    app.driver,
    `(id) => document.querySelector('.tabbar-tabs [role="tab"][data-tab-id="' + id + '"]').closest(".tab").querySelector(".tab-close").click()`,
    first,
  );
  await waitFor(async () => (await app.driver.findElements(By.css(`${VISIBLE_TAB} .tabbar-tabs [role="tab"]`))).length === 1, {
    timeoutMs: 120_000,
    what: "the first tab closed",
  });
  await measure(app, `its tab closed, ${RELEASE_MS / 1000} s later`, RELEASE_MS);
  const closedRow = rows[rows.length - 1];

  const start = rows[0];
  const over = (r: Row, base: Row) => {
    const d = r.web - base.web;
    return `${d >= 0 ? "+" : ""}${d.toFixed(0)} MiB (${((100 * d) / base.web).toFixed(1)}%)`;
  };
  console.log("\nweb process resident, the long conversation let go:      over the start      over the floor");
  for (const [label, row] of [["New chat", newChatRow], ["another session opened", otherRow], ["its tab closed", closedRow]] as const) {
    console.log(`  ${label.padEnd(54)} ${over(row, start).padEnd(19)} ${over(row, floor)}`);
  }
} finally {
  await app.close();
}
