import * as fs from "node:fs";
import * as path from "node:path";
import { afterEach, describe, expect, it } from "vitest";
import { AgentProcess, livingProcesses, makeDirs, types, type Event } from "./agent-process.ts";

const PUSHED = ["$settings", "$ready", "$sessions", "$skills", "$mcp_specs", "$memory", "$ctx_breakdown", "$balance"];

let cleanups: (() => void)[] = [];
afterEach(() => {
  for (const c of cleanups) c();
  cleanups = [];
});

function setup(withKey = true) {
  const dirs = makeDirs();
  const agents: AgentProcess[] = [];
  cleanups.push(() => {
    for (const a of agents) a.kill();
    dirs.cleanup();
  });
  const start = () => {
    const a = new AgentProcess({ home: dirs.home, workspace: dirs.workspace, withKey });
    agents.push(a);
    return a;
  };
  return { ...dirs, start };
}

/** The events of one tab between two marks, by type. */
function tabTypes(events: Event[], tabId: string): string[] {
  return types(events.filter((e) => e.tabId === tabId && e.type !== "$tab_opened"));
}

describe("start and resync", () => {
  it("opens one tab in the working directory at the first start and announces everything for it", async () => {
    const { workspace, start } = setup();
    const a = start();
    await a.ready();
    expect(a.events[0]).toEqual({ type: "$tab_opened", tabId: "tab-1", workspaceDir: workspace, active: true });
    expect(tabTypes(a.events, "tab-1")).toEqual(PUSHED);
    const settings = a.events.find((e) => e.type === "$settings")!;
    expect(settings).toMatchObject({ workspaceDir: workspace, editMode: "review", reasoningEffort: "high", budgetUsd: null });
  });

  it("repeats every tab, the focused one active, with settings, readiness and lists on desktop_resync", async () => {
    const { start } = setup();
    const a = start();
    await a.ready();
    let m = a.mark();
    a.send({ cmd: "tab_open" });
    await a.waitType("$balance", m, "tab-2");
    a.send({ cmd: "tab_activate", tabId: "tab-1" });
    m = a.mark();
    a.send({ cmd: "desktop_resync" });
    await a.waitFor((e) => e.type === "$jobs", m);
    const got = a.since(m);
    // Every $tab_opened comes first, then each tab's own announcement.
    expect(got.slice(0, 2)).toEqual([
      expect.objectContaining({ type: "$tab_opened", tabId: "tab-1", active: true }),
      expect.objectContaining({ type: "$tab_opened", tabId: "tab-2", active: false }),
    ]);
    expect(tabTypes(got, "tab-1")).toEqual(PUSHED);
    expect(tabTypes(got, "tab-2")).toEqual(PUSHED);
    expect(got[got.length - 1]).toEqual({ type: "$jobs", items: [] });
  });

  it("restores its tabs after a restart with the last activated one marked active", async () => {
    const { start, home } = setup();
    const a = start();
    await a.ready();
    const other = fs.mkdtempSync(path.join(home, "..", "other-"));
    let m = a.mark();
    a.send({ cmd: "tab_open" });
    await a.waitType("$balance", m, "tab-2");
    m = a.mark();
    a.tab("tab-2", "settings_save", { workspaceDir: other });
    await a.waitType("$settings", m, "tab-2");
    a.send({ cmd: "tab_open" });
    await a.waitType("$balance", m, "tab-3");
    a.send({ cmd: "tab_close", tabId: "tab-3" });
    await a.waitType("$tab_closed", m, "tab-3");
    a.send({ cmd: "tab_activate", tabId: "tab-2" });
    expect((await a.close()).code).toBe(0);

    const b = start();
    await b.ready();
    const opened = b.events.filter((e) => e.type === "$tab_opened");
    expect(opened).toEqual([
      expect.objectContaining({ tabId: "tab-1", active: false }),
      { type: "$tab_opened", tabId: "tab-2", workspaceDir: fs.realpathSync(other), active: true },
    ]);
    // A new tab never reuses the number of a closed one.
    const m2 = b.mark();
    b.send({ cmd: "tab_open" });
    expect(await b.waitType("$tab_opened", m2)).toMatchObject({ tabId: "tab-4", active: true });
  });

  it.each(["tabs.json", "settings.json"])("starts from defaults over a damaged %s and keeps the damaged file", async (file) => {
    const { start, home, workspace } = setup();
    fs.mkdirSync(home, { recursive: true });
    fs.writeFileSync(path.join(home, file), "{ half a fi");
    const a = start();
    await a.ready();
    expect(a.events[0]).toMatchObject({ type: "$tab_opened", tabId: "tab-1", workspaceDir: workspace });
    expect(a.events.find((e) => e.type === "$settings")).toMatchObject({ editMode: "review" });
    expect(fs.readFileSync(path.join(home, `${file}.corrupt`), "utf8")).toBe("{ half a fi");
  });

  it("closes a tab on request but refuses to close the last one", async () => {
    const { start } = setup();
    const a = start();
    await a.ready();
    let m = a.mark();
    a.send({ cmd: "tab_close", tabId: "tab-1" });
    expect(await a.waitType("$error", m, "tab-1")).toMatchObject({ message: "tab_close: the last tab cannot be closed" });
    a.send({ cmd: "tab_open" });
    await a.waitType("$balance", m, "tab-2");
    m = a.mark();
    a.send({ cmd: "tab_close", tabId: "tab-1" });
    expect(await a.waitType("$tab_closed", m)).toEqual({ type: "$tab_closed", tabId: "tab-1" });
    // Commands for the closed tab are ignored with a diagnostic, never answered for it.
    a.tab("tab-1", "jobs_list");
    a.tab("tab-2", "jobs_list");
    await a.waitType("$jobs", a.mark() - 0, "tab-2");
    expect(a.since(m).some((e) => e.tabId === "tab-1" && e.type !== "$tab_closed")).toBe(false);
  });
});

describe("bad input", () => {
  it.each([
    ["a line that is not JSON but names the tab", 'oops {"tabId":"tab-1", "cmd":', /^malformed command line/],
    ["an unknown command", '{"tabId":"tab-1","cmd":"fly_to_moon"}', /^unknown command: fly_to_moon$/],
    ["a command with a field of the wrong type", '{"tabId":"tab-1","cmd":"mention_query","query":"a","nonce":"7"}', /^mention_query: nonce must be an integer$/],
    ["a command without a name", '{"tabId":"tab-1","text":"hi"}', /^command without a "cmd" name/],
    ["an empty message", '{"tabId":"tab-1","cmd":"user_input","text":"   "}', /^user_input: text must not be empty$/],
  ])("answers %s with $error for its tab and keeps running", async (_name, line, message) => {
    const { start } = setup();
    const a = start();
    await a.ready();
    const m = a.mark();
    a.sendRaw(line);
    const err = await a.waitType("$error", m, "tab-1");
    expect(err.message).toMatch(message);
    // Still alive and answering.
    expect(await a.ask("tab-1", "jobs_list", {}, "$jobs")).toMatchObject({ items: [] });
  });

  it("never repeats the text of a broken line, which may hold a key", async () => {
    const { start } = setup();
    const a = start();
    await a.ready();
    const key = "sk-cut-off-0123456789abcdef";
    const m = a.mark();
    a.sendRaw(`{"tabId":"tab-1","cmd":"setup_save_key","key":"${key}`);
    expect((await a.waitType("$error", m)).message).toBe(`malformed command line (not JSON): 74 characters, cmd "setup_save_key"`);
    await a.close();
    expect(a.rawStdout.join("\n") + a.stderr.join("\n")).not.toContain(key);
  });

  it("writes a diagnostic line, not an event, for a bad line that names no tab", async () => {
    const { start } = setup();
    const a = start();
    await a.ready();
    const m = a.mark();
    a.sendRaw("not json at all");
    a.sendRaw('{"cmd":"user_input","text":"hi"}');
    expect(await a.ask("tab-1", "jobs_list", {}, "$jobs")).toBeDefined();
    expect(types(a.since(m))).toEqual(["$jobs"]);
    await expect.poll(() => a.stderr.join("\n")).toMatch(/malformed command line \(not JSON\): 15 characters/);
    expect(a.stderr.join("\n")).toMatch(/user_input: no tabId; command ignored/);
  });
});

describe("end of input", () => {
  it.each([
    ["a background job and the children it left", "run_background sleep 41.5 & sleep 41.5", "$turn_complete"],
    ["a command that is still running", "run_command sleep 42.5", "tool.intent"],
  ])("exits 0 within a second, leaving no process behind: %s", async (_n, message, waitFor) => {
    const { start } = setup();
    const a = start();
    await a.ready();
    a.tab("tab-1", "settings_save", { editMode: "yolo" });
    const m = a.mark();
    a.tab("tab-1", "user_input", { text: message });
    await a.waitType(waitFor, m);
    const needle = message.match(/sleep [\d.]+/)![0];
    await expect.poll(() => livingProcesses(needle).length).toBeGreaterThan(0);
    const { code, ms } = await a.close();
    expect(code).toBe(0);
    expect(ms).toBeLessThan(1000);
    await expect.poll(() => livingProcesses(needle), { timeout: 1000 }).toEqual([]);
  });

  it("exits 0 while a turn waits for an approval", async () => {
    const { start } = setup();
    const a = start();
    await a.ready();
    const m = a.mark();
    a.tab("tab-1", "user_input", { text: "run_command sleep 20" });
    await a.waitType("$confirm_required", m);
    const { code, ms } = await a.close();
    expect(code).toBe(0);
    expect(ms).toBeLessThan(1000);
  });
});
