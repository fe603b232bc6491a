import * as fs from "node:fs";
import * as path from "node:path";
import { afterEach, describe, expect, it } from "vitest";
import { AgentProcess, TEST_KEY, makeDirs, types } from "./agent-process.ts";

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
  const start = (key = withKey) => {
    const a = new AgentProcess({ home: dirs.home, workspace: dirs.workspace, withKey: key });
    agents.push(a);
    return a;
  };
  return { ...dirs, start };
}

const mode = (p: string) => fs.statSync(p).mode & 0o777;

describe("first-run setup", () => {
  it("needs setup until a key is saved, then reports only its prefix and stays ready after a restart", async () => {
    const { home, start } = setup(false);
    const a = start();
    await a.ready();
    expect(types(a.events)).toContain("$needs_setup");
    expect(a.events.find((e) => e.type === "$settings")).not.toHaveProperty("apiKeyPrefix");

    let m = a.mark();
    a.tab("tab-1", "user_input", { text: "hello" });
    expect(await a.waitType("$error", m)).toMatchObject({ message: "user_input: no model API key is stored yet; save one first" });

    const key = "sk-live-abcdefghijklmnop";
    m = a.mark();
    a.tab("tab-1", "setup_save_key", { key: `  ${key}\n` });
    await a.waitType("$ready", m, "tab-1");
    expect(types(a.since(m))).toEqual(["$settings", "$ready"]);
    expect(a.since(m)[0]).toMatchObject({ apiKeyPrefix: "sk-liv" });

    // Stored owner-only, and never echoed on any stream.
    const secrets = path.join(home, "secrets");
    expect(mode(secrets)).toBe(0o700);
    expect(mode(path.join(secrets, "model-api-key"))).toBe(0o600);
    expect(fs.readFileSync(path.join(secrets, "model-api-key"), "utf8")).toBe(key);
    await a.close();
    expect(a.rawStdout.join("\n")).not.toContain(key);
    expect(a.stderr.join("\n")).not.toContain(key);

    const b = start(false);
    await b.ready();
    expect(types(b.events)).toContain("$ready");
    expect(types(b.events)).not.toContain("$needs_setup");
  });

  it("pre-seeds the key from VELDRANE_SIM_API_KEY without echoing it", async () => {
    const { start } = setup(true);
    const a = start();
    await a.ready();
    expect(types(a.events)).toContain("$ready");
    expect(a.events.find((e) => e.type === "$settings")).toMatchObject({ apiKeyPrefix: TEST_KEY.slice(0, 6) });
    expect(a.rawStdout.join("\n")).not.toContain(TEST_KEY);
  });

  it.each([
    ["empty", ""],
    ["blank", "   "],
    ["with a space inside", "sk abc def"],
  ])("refuses a key that is %s", async (_n, key) => {
    const { start } = setup(false);
    const a = start();
    await a.ready();
    const err = await a.ask("tab-1", "setup_save_key", { key }, "$error");
    expect(err.message).toMatch(/^setup_save_key: /);
  });
});

describe("settings_save", () => {
  it("merges a patch, clears with null, and keeps the result across a restart", async () => {
    const { start } = setup();
    const a = start();
    await a.ready();
    let s = await a.ask("tab-1", "settings_save", { editMode: "auto", budgetUsd: 3.5, webSearchEngine: "searxng", webSearchEndpoint: "http://localhost:8080" }, "$settings");
    expect(s).toMatchObject({ editMode: "auto", budgetUsd: 3.5, reasoningEffort: "high", webSearchEngine: "searxng", webSearchEndpoint: "http://localhost:8080" });
    s = await a.ask("tab-1", "settings_save", { reasoningEffort: "max" }, "$settings");
    expect(s).toMatchObject({ editMode: "auto", budgetUsd: 3.5, reasoningEffort: "max" });
    s = await a.ask("tab-1", "settings_save", { budgetUsd: null, webSearchEndpoint: null, editor: "" }, "$settings");
    expect(s.budgetUsd).toBeNull();
    expect(s).not.toHaveProperty("webSearchEndpoint");
    expect(s).not.toHaveProperty("editor");
    await a.close();

    const b = start();
    await b.ready();
    expect(b.events.find((e) => e.type === "$settings")).toMatchObject({ editMode: "auto", reasoningEffort: "max", budgetUsd: null, webSearchEngine: "searxng" });
  });

  it("stores search keys owner-only and reports them as prefixes; null removes one", async () => {
    const { home, start } = setup();
    const a = start();
    await a.ready();
    const tavily = "tvly-1234567890abcdefgh";
    let s = await a.ask("tab-1", "settings_save", { tavilyApiKey: tavily, braveApiKey: "BSA-0987654321zyxw" }, "$settings");
    expect(s.webSearchApiKeys).toEqual({ tavily: "tvly-1", brave: "BSA-09" });
    expect(mode(path.join(home, "secrets", "search-key-tavily"))).toBe(0o600);
    s = await a.ask("tab-1", "settings_save", { tavilyApiKey: null }, "$settings");
    expect(s.webSearchApiKeys).toEqual({ brave: "BSA-09" });
    expect(a.rawStdout.join("\n")).not.toContain(tavily);
  });

  it.each([
    [{ editMode: "reckless" }, /editMode must be one of/],
    [{ budgetUsd: -1 }, /budgetUsd must be a number of at least 0/],
    [{ reasoningEffort: "high", model: "" }, /model must be a non-empty text/],
    [{ model: "deep seek" }, /model must be one word without spaces/],
    [{ budgetUsd: "5" }, /budgetUsd must be a number of at least 0/],
    [{ baseUrl: "api.deepseek.com" }, /baseUrl must be an http or https address/],
    [{ webSearchEndpoint: "localhost:8080" }, /webSearchEndpoint must be an http or https address/],
    [{ subagentModels: { "test-writer": "ultra" } }, /subagentModels.test-writer must be "flash" or "pro"/],
    [{ colour: "blue" }, /unknown settings field: colour/],
    [{ workspaceDir: "relative/dir" }, /not a directory: relative\/dir/],
    [{ workspaceDir: "/no/such/folder/anywhere" }, /not a directory/],
  ])("rejects %j whole, with an error and the unchanged settings", async (patch, message) => {
    const { start, workspace } = setup();
    const a = start();
    await a.ready();
    const m = a.mark();
    a.tab("tab-1", "settings_save", patch);
    expect((await a.waitType("$error", m)).message).toMatch(message);
    const s = await a.waitType("$settings", m);
    expect(s).toMatchObject({ reasoningEffort: "high", editMode: "review", workspaceDir: workspace });
  });

  it("switches the tab's workspace, remembers it as recent and pushes that workspace's lists", async () => {
    const { start, workspace, home } = setup();
    const other = fs.realpathSync(fs.mkdtempSync(path.join(home, "..", "proj-")));
    fs.mkdirSync(path.join(other, ".veldrane", "skills", "deploy"), { recursive: true });
    fs.writeFileSync(path.join(other, ".veldrane", "skills", "deploy", "SKILL.md"), "---\nname: deploy\ndescription: Ship it\nrunAs: subagent\n---\nDeploy the app.\n");
    const a = start();
    await a.ready();
    await a.ask("tab-1", "user_input", { text: "hello" }, "$turn_complete");
    const m = a.mark();
    a.tab("tab-1", "settings_save", { workspaceDir: other });
    await a.waitType("$ctx_breakdown", m);
    const got = a.since(m);
    expect(types(got)).toEqual(["$settings", "$sessions", "$skills", "$memory", "$ctx_breakdown"]);
    expect(got[0]).toMatchObject({ workspaceDir: other, recentWorkspaces: [other, workspace] });
    expect(got[1]).toMatchObject({ items: [] });
    expect(got[2]!.items).toContainEqual({ name: "deploy", description: "Ship it", scope: "project", runAs: "subagent", path: path.join(other, ".veldrane", "skills", "deploy", "SKILL.md") });
    expect(got[4]).toMatchObject({ logTokens: 0 });
  });
});
