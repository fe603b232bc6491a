// The status bar, the jobs popover and the context panel in the real app
// with the stand-in agent: a turn's tokens, cost and cache; "/currency";
// background jobs that are real process groups, stopped one by one and all
// at once; the session's files as a tree, opened in an editor (a recorder
// script); the gauge against the agent's breakdown; MCP servers and memory;
// and Offline once the agent process is killed. Screenshots of the bar, the
// popover and each panel tab in a dark and a light style land in
// e2e/artifacts/.
import { chmodSync, existsSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { By, Key, Origin } from "selenium-webdriver";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { formatMoney, tokenLabel } from "../src/ui/status/format";
import {
  descendants,
  hostInvoke,
  installRecorder,
  isAlive,
  launchApp,
  recorded,
  screenshot,
  waitFor,
  type App,
} from "./support";
import { all, count, paintedScreenshot, send, settledAnswer, VISIBLE_TAB, whenReady } from "./thread-driver";

let app: App;
let workspace: string;
let editorRecord: string;

const MCP_SPECS = ["files=cat", "search=https://mcp.example.com/sse", "broken=no-such-program-veldrane", "not a spec"];

beforeAll(async () => {
  app = await launchApp({
    env: { VELDRANE_SIM_API_KEY: "sk-e2e-dummy-key" },
    prepare: (home) => {
      workspace = join(home.root, "ws");
      mkdirSync(join(workspace, "src", "ui"), { recursive: true });
      writeFileSync(join(workspace, "README.md"), "# Fixture\n\nA workspace for the status tests.\n");
      writeFileSync(join(workspace, "src", "ui", "app.ts"), "export const app = 1;\n");
      // The editor: a program that writes down the arguments it was started with.
      editorRecord = join(home.root, "editor-args.txt");
      const editor = join(home.root, "record-editor.sh");
      writeFileSync(editor, `#!/bin/sh\nfor a in "$@"; do printf '%s\\n' "$a"; done >> '${editorRecord}'\n`);
      chmodSync(editor, 0o755);
      writeFileSync(join(home.sim, "settings.json"), JSON.stringify({ editor, editMode: "yolo" }));
      writeFileSync(join(home.sim, "mcp.json"), JSON.stringify(MCP_SPECS));
      writeFileSync(
        join(home.sim, "tabs.json"),
        JSON.stringify({ nextNumber: 2, activeId: "tab-1", tabs: [{ id: "tab-1", workspaceDir: workspace }] }),
      );
    },
  });
  await whenReady(app);
  await installRecorder(app.driver, ["rpc:event"]);
  // At the window's 1024 px the context panel starts folded: open it as a person would.
  await click('.titlebar [aria-label="Context panel"][aria-pressed="false"]');
  await waitFor(async () => (await count(app, '.tab-area-ctx:not([inert])')) === 1, { what: "the context panel to open" });
});

afterAll(async () => {
  await app?.close();
});

async function shot<T>(name: string, body: () => Promise<T>): Promise<T> {
  try {
    return await body();
  } catch (e) {
    await screenshot(app.driver, `status-${name}-failed`);
    throw e;
  }
}

const text = (selector: string) =>
  app.driver.executeScript<string>(
    "const el = document.querySelector(arguments[0]); return el ? el.textContent : null;",
    `${VISIBLE_TAB} ${selector}`,
  );
const segment = (id: string) => text(`[data-testid="${id}"]`);
const click = async (selector: string) => (await app.driver.findElement(By.css(`${VISIBLE_TAB} ${selector}`))).click();

/** The agent's events for the tab, as the page received them. */
async function agentEvents(): Promise<Record<string, unknown>[]> {
  const payloads = await recorded<{ data: string }>(app.driver, "rpc:event");
  return payloads.map((p) => JSON.parse(p.data) as Record<string, unknown>);
}

/** Live members of a process group, from /proc. */
function groupMembers(pgid: number): number[] {
  const members: number[] = [];
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      const [state, , pgrp] = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      if (Number(pgrp) === pgid && state !== "Z") members.push(Number(entry));
    } catch {
      // Gone while we looked.
    }
  }
  return members;
}

async function chooseStyle(style: string): Promise<void> {
  await click('[data-testid="sb-style"]');
  await click(`[data-testid="style-picker"] [data-style="${style}"]`);
  await waitFor(async () => (await app.driver.executeScript("return document.documentElement.dataset.themeStyle")) === style, {
    what: `the ${style} style`,
  });
}

async function choosePanelTab(name: string): Promise<void> {
  await click(`[data-testid="context-panel"] .ctx-tab[data-tab="${name}"]`);
  await waitFor(async () => (await count(app, `.ctx-tab[data-tab="${name}"][aria-selected="true"]`)) === 1, { what: `the ${name} tab` });
}

describe("the status bar", () => {
  it("shows a turn's tokens, cost and cache, and /currency flips the spend's currency", () =>
    shot("turn", async () => {
      expect(await segment("sb-spend")).toBe("this turn¥ 0.0000");
      expect(await segment("sb-connection-state")).toBe("Online");
      await send(app, "read_file README.md");
      await settledAnswer(app, "the first answer");
      await send(app, "read_file src/ui/app.ts");
      await settledAnswer(app, "the second answer");

      // What the agent reported for its model calls, added up.
      const finals = (await agentEvents()).filter((e) => e.type === "model.final");
      expect(finals.length).toBeGreaterThanOrEqual(2);
      let cost = 0;
      let prompt = 0;
      let hit = 0;
      let miss = 0;
      for (const f of finals) {
        const u = f.usage as Record<string, number>;
        cost += f.costUsd as number;
        prompt += u.prompt_tokens;
        hit += u.prompt_cache_hit_tokens;
        miss += u.prompt_cache_miss_tokens;
      }
      const breakdown = (await agentEvents()).filter((e) => e.type === "$ctx_breakdown").at(-1)!;
      const live = (breakdown.reservedTokens as number) + ((breakdown.logTokens as number) ?? 0);
      await waitFor(async () => (await segment("sb-spend")) === `this turn${formatMoney(cost, "CNY")}`, { what: "the spend" });
      expect(await segment("sb-tokens")).toBe(`tokens${tokenLabel(Math.max(prompt, live))}`);
      expect(hit).toBeGreaterThan(0);
      expect(await segment("sb-cache")).toBe(`cache${Math.round((hit * 100) / (hit + miss))}%`);
      expect(await segment("sb-balance")).toMatch(/^balance¥ \d+\.\d\d$/);
      expect(await segment("sb-workspace")).toBe("ws");
      await paintedScreenshot(app, "status-dark-bar");

      await send(app, "/currency");
      await waitFor(async () => (await segment("sb-spend")) === `this turn${formatMoney(cost, "USD")}`, {
        what: "the spend in dollars",
      });
      expect(await app.driver.executeScript("return localStorage.getItem('veldrane.currency')")).toBe("USD");
      // And back, from the balance segment.
      await click('[data-testid="sb-balance"]');
      await waitFor(async () => (await segment("sb-spend")) === `this turn${formatMoney(cost, "CNY")}`, { what: "yuan again" });
    }));
});

describe("the context panel", () => {
  it("lists the files the agent read and edited as a tree and opens one in the editor", () =>
    shot("files", async () => {
      await send(app, "edit_file");
      await settledAnswer(app, "the edit's answer");
      await waitFor(async () => (await count(app, '[data-testid="ctx-file"]')) === 3, { what: "three files in the panel" });
      const rows = await app.driver.executeScript<string[][]>(
        `return Array.from(document.querySelectorAll(arguments[0] + ' .ctx-tree li'), (li) =>
           [li.className, li.querySelector('.ctx-file-name, .ctx-dir-name').textContent, li.style.paddingLeft,
            li.querySelector('.ctx-file-dot')?.dataset.status ?? '']);`,
        VISIBLE_TAB,
      );
      expect(rows).toEqual([
        ["ctx-file", "README.md", "4px", "c"],
        ["ctx-dir", "src/", "4px", ""],
        ["ctx-dir", "ui/", "18px", ""],
        ["ctx-file", "app.ts", "32px", "c"],
        ["ctx-file", "veldrane-demo.md", "4px", "m"],
      ]);
      expect(await text('[data-testid="ctx-files"] .ctx-block-meta')).toBe("3 files");

      await click('[data-testid="ctx-file"][data-path="src/ui/app.ts"] button[title="Open file: src/ui/app.ts"]');
      await waitFor(() => existsSync(editorRecord) && readFileSync(editorRecord, "utf8").includes("app.ts"), {
        what: "the editor to be started",
      });
      expect(readFileSync(editorRecord, "utf8")).toBe(`--\n${join(workspace, "src/ui/app.ts")}\n`);
      await paintedScreenshot(app, "status-dark-panel-files");
    }));

  it("shows the agent's context breakdown in the gauge", () =>
    shot("gauge", async () => {
      const events = await agentEvents();
      const breakdown = events.filter((e) => e.type === "$ctx_breakdown").at(-1)!;
      const reserved = breakdown.reservedTokens as number;
      expect(reserved).toBeGreaterThan(0);
      const legend = await app.driver.executeScript<Record<string, string>>(
        `const out = {};
         for (const k of document.querySelectorAll(arguments[0] + ' .ctx-gauge-key')) out[k.dataset.part] = k.querySelector('dd').textContent;
         return out;`,
        VISIBLE_TAB,
      );
      expect(legend.reserved).toBe(reserved.toLocaleString("en"));
      const total = await text('[data-testid="ctx-gauge-total"]');
      const used = Number(legend.used.replaceAll(",", ""));
      const cached = Number(legend.cached.replaceAll(",", ""));
      expect(used + cached).toBeGreaterThanOrEqual((breakdown.logTokens as number) ?? 0);
      expect(total).toBe(`${(reserved + used + cached).toLocaleString("en")} / 1,000,000`);
      expect(Number(legend.free.replaceAll(",", ""))).toBe(1_000_000 - reserved - used - cached);
    }));

  it("lists the MCP servers with their readiness, and the memory with its reader", () =>
    shot("tools-memory", async () => {
      await choosePanelTab("tools");
      expect(await text('[data-testid="ctx-mcp-ready"]')).toBe("4 ready");
      const statuses = await app.driver.executeScript<string[]>(
        "return Array.from(document.querySelectorAll(arguments[0] + ' .ctx-mcp'), (r) => r.querySelector('.ctx-mcp-status').textContent + ' ' + r.querySelector('.ctx-mcp-dot').dataset.dot);",
        VISIBLE_TAB,
      );
      expect(statuses).toEqual([
        expect.stringMatching(/^stdio · \d+ tools on$/),
        expect.stringMatching(/^sse · \d+ tools on$/),
        "stdio · command not found: no-such-program-veldrane off",
        "unknown · configured off",
      ]);
      // A server added while the agent runs is not live yet: the heading counts what is.
      await hostInvoke(app.driver, "rpc_send", { line: JSON.stringify({ tabId: "tab-1", cmd: "mcp_specs_add", spec: "late=cat" }) });
      await waitFor(async () => (await text('[data-testid="ctx-mcp-ready"]')) === "2/5 ready", { what: "2/5 ready" });
      await paintedScreenshot(app, "status-dark-panel-tools");

      await send(app, "remember the staging server is called sandpiper");
      await settledAnswer(app, "the memory answer");
      await choosePanelTab("memory");
      await waitFor(async () => (await count(app, '[data-testid="ctx-memory-entry"]')) > 0, { what: "a memory entry" });
      await click('[data-testid="ctx-memory-entry"]');
      await waitFor(async () => ((await text('[data-testid="ctx-memory-body"]')) ?? "").includes("sandpiper"), {
        what: "the memory entry's body",
      });
      expect(await count(app, '[data-testid="ctx-memory-entry"][aria-pressed="true"]')).toBe(1);
      await paintedScreenshot(app, "status-dark-panel-memory");

      await choosePanelTab("rules");
      expect(await text('[data-testid="ctx-rules"] .ctx-block-meta')).toBe("yolo");
      expect(await text('[data-testid="ctx-rules"] .ctx-rule-badge')).toBe("ALLOW");
      await paintedScreenshot(app, "status-dark-panel-rules");
      await choosePanelTab("files");
    }));
});

describe("background jobs", () => {
  const commands = ["sleep 300 & sleep 301 & wait", "trap '' TERM; sleep 302 & wait", "sleep 303"];
  let pids: number[] = [];

  it("lists each job in the popover with its details; Stop ends one job's process tree", () =>
    shot("jobs", async () => {
      for (const command of commands) {
        await send(app, `run_background ${command}`);
        await settledAnswer(app, `the job "${command}" to start`);
      }
      await waitFor(async () => (await segment("sb-jobs")) === "jobs3", { what: "three running jobs in the bar" });

      // Ctrl+J opens the popover from anywhere in the tab.
      await app.driver.actions().keyDown(Key.CONTROL).sendKeys("j").keyUp(Key.CONTROL).perform();
      await waitFor(async () => (await count(app, '[data-testid="jobs-pop"]')) === 1, { what: "the jobs popover" });
      const rows = await all(app, '[data-testid="job-row"]');
      expect(rows).toHaveLength(3);
      expect(await text(".jobs-counts")).toBe("3 running · 0 exited");
      const shown = await app.driver.executeScript<string[]>(
        "return Array.from(document.querySelectorAll(arguments[0] + ' .job-row-command'), (c) => c.textContent);",
        VISIBLE_TAB,
      );
      expect(shown).toEqual(commands);

      // The first row's details: its id, its process and its output so far.
      await click('[data-testid="job-row"] .job-row-main');
      await waitFor(async () => (await count(app, '[data-testid="job-details"]')) === 1, { what: "the job's details" });
      const details = await app.driver.executeScript<string[]>(
        "return Array.from(document.querySelectorAll(arguments[0] + ' [data-testid=job-details] dd'), (d) => d.textContent);",
        VISIBLE_TAB,
      );
      const jobs = (await agentEvents()).filter((e) => e.type === "$jobs").at(-1)!.items as { id: number; pid: number; command: string }[];
      pids = commands.map((c) => jobs.find((j) => j.command === c)!.pid);
      expect(details[0]).toBe(String(jobs.find((j) => j.command === commands[0])!.id));
      expect(details[1]).toBe(String(pids[0]));
      expect(details[2]).toMatch(/^\d+(ms|\.\ds|m\d+s)$/);
      // A shell with its two sleeps; a shell with one; the last one may run its sleep in the shell's place.
      await waitFor(() => pids.every((pid, i) => groupMembers(pid).length >= [3, 2, 1][i]), { what: "every job's processes" });
      await paintedScreenshot(app, "status-dark-jobs");

      // Stop on the first job: its shell and both sleeps end; the others run on.
      await click('[data-testid="job-row"][data-running="1"] .jobs-btn--danger');
      await waitFor(() => groupMembers(pids[0]).length === 0, { timeoutMs: 10_000, what: "the first job's processes to end" });
      await waitFor(async () => (await text(".jobs-counts")) === "2 running · 1 exited", { what: "the first job among the exited" });
      expect(groupMembers(pids[1]).length).toBeGreaterThan(0);
      expect(groupMembers(pids[2]).length).toBeGreaterThan(0);
      expect(await segment("sb-jobs")).toBe("jobs2");
    }));

  it("Stop all ends the rest, the one that ignores SIGTERM too", () =>
    shot("stop-all", async () => {
      await click(".jobs-head .jobs-btn--danger");
      await waitFor(() => pids.every((pid) => groupMembers(pid).length === 0), { timeoutMs: 15_000, what: "every job's processes to end" });
      await waitFor(async () => (await text(".jobs-counts")) === "0 running · 3 exited", { what: "every job exited" });
      expect(await count(app, ".jobs-head .jobs-btn--danger")).toBe(0);
      expect(await segment("sb-jobs")).toBe("jobs0");
      await paintedScreenshot(app, "status-dark-jobs-exited");
      await app.driver.actions().sendKeys(Key.ESCAPE).perform();
      await waitFor(async () => (await count(app, '[data-testid="jobs-pop"]')) === 0, { what: "Escape to close the popover" });
    }));
});

describe("in a light style", () => {
  it("draws the bar, the popover and each panel tab", () =>
    shot("light", async () => {
      await chooseStyle("porcelain");
      await paintedScreenshot(app, "status-light-bar");
      for (const tab of ["files", "tools", "memory", "rules"]) {
        await choosePanelTab(tab);
        await paintedScreenshot(app, `status-light-panel-${tab}`);
      }
      await choosePanelTab("files");
      await click('[data-testid="sb-jobs"]');
      await waitFor(async () => (await count(app, '[data-testid="jobs-pop"]')) === 1, { what: "the jobs popover" });
      await click('[data-testid="job-row"] .job-row-main');
      await paintedScreenshot(app, "status-light-jobs");
      // The mask's middle may lie under the popover: press it at the window's left edge.
      await app.driver.actions().move({ x: 20, y: 300, origin: Origin.VIEWPORT }).click().perform();
      await waitFor(async () => (await count(app, '[data-testid="jobs-pop"]')) === 0, { what: "a click on the mask to close it" });
      await click('[data-testid="sb-style"]');
      await paintedScreenshot(app, "status-light-style-picker");
      await click('[data-testid="style-picker"] [data-style="graphite"]');
      await waitFor(async () => (await count(app, '[data-testid="style-picker"]')) === 0, { what: "the menu to close" });
    }));
});

describe("the connection", () => {
  it("goes Offline when the agent process dies", () =>
    shot("offline", async () => {
      const agent = descendants(app.pid).find((p) => p.name === "node");
      expect(agent).toBeDefined();
      process.kill(agent!.pid, "SIGKILL");
      await waitFor(() => !isAlive(agent!.pid), { what: "the agent to die" });
      await waitFor(async () => (await segment("sb-connection-state")) === "Offline", { timeoutMs: 10_000, what: "Offline" });
      expect(
        await app.driver.executeScript<string>(
          "return document.querySelector(arguments[0] + ' [data-testid=sb-connection] .sb-dot').dataset.state",
          VISIBLE_TAB,
        ),
      ).toBe("offline");
      await paintedScreenshot(app, "status-dark-offline");
    }));
});
