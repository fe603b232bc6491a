import * as fs from "node:fs";
import * as path from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { AgentProcess, makeDirs } from "./agent-process.ts";

let a: AgentProcess;
let workspace: string;
let home: string;
let cleanup: () => void;

beforeAll(async () => {
  const dirs = makeDirs();
  ({ workspace, home } = dirs);
  const w = (p: string, content = "x\n") => {
    fs.mkdirSync(path.dirname(path.join(workspace, p)), { recursive: true });
    fs.writeFileSync(path.join(workspace, p), content);
  };
  w("src/app.ts", "line 1\nline 2\nline 3");
  w("src/components/Button.tsx");
  w("src/components/Card.tsx");
  w("README.md");
  w(".git/config");
  w("node_modules/dep/index.js");
  for (let i = 0; i < 60; i++) w(`many/file-${String(i).padStart(2, "0")}.txt`);
  fs.writeFileSync(path.join(workspace, "blob.bin"), Buffer.from([1, 0, 2]));
  fs.symlinkSync("/etc", path.join(workspace, "etc-link"));
  a = new AgentProcess({ home, workspace });
  cleanup = () => {
    a.kill();
    dirs.cleanup();
  };
  await a.ready();
});
afterAll(() => cleanup());

let nonce = 0;
const query = async (q: string) => {
  const n = ++nonce;
  const ev = await a.ask("tab-1", "mention_query", { query: q, nonce: n }, "$mention_results");
  expect(ev).toMatchObject({ nonce: n, query: q });
  return ev.results as string[];
};

describe("mentions", () => {
  it.each([
    ["", ["many/", "src/", "blob.bin", "etc-link", "README.md"]],
    ["src/", ["src/components/", "src/app.ts"]],
    ["src/components/Ca", ["src/components/Card.tsx"]],
    ["button", ["src/components/Button.tsx"]],
    ["config", []],
    ["index", []],
    ["../", []],
    ["/etc/", []],
    ["etc-link/", []],
  ])("answers %j with the workspace's own files", async (q, expected) => {
    expect(await query(q)).toEqual(expected);
  });

  it("lists at most 50 results, folders ending with a slash", async () => {
    expect(await query("many/")).toHaveLength(50);
    expect((await query("file-")).length).toBe(50);
    expect(await query("")).toContain("src/");
  });

  it("previews the first lines and counts them, refusing paths outside", async () => {
    const ev = await a.ask("tab-1", "mention_preview", { path: "src/app.ts", nonce: 7 }, "$mention_preview");
    expect(ev).toEqual({ type: "$mention_preview", tabId: "tab-1", nonce: 7, path: "src/app.ts", head: "line 1\nline 2\nline 3", totalLines: 3 });
    const bin = await a.ask("tab-1", "mention_preview", { path: "blob.bin", nonce: 8 }, "$mention_preview");
    expect(bin).toMatchObject({ head: "(binary file)", totalLines: 0 });
    for (const p of ["../outside.txt", "/etc/passwd", "etc-link/passwd"]) {
      const err = await a.ask("tab-1", "mention_preview", { path: p, nonce: 9 }, "$error");
      expect(err.message).toMatch(/is outside the workspace$/);
    }
  });
});

describe("memory, MCP and balance", () => {
  it("reads listed memory entries only", async () => {
    const mem = [...a.events].find((e) => e.type === "$memory")!;
    const first = (mem.entries as { path: string; kind: string }[])[0]!;
    expect(first.kind).toMatch(/_/);
    const d = await a.ask("tab-1", "memory_read", { path: first.path }, "$memory_detail");
    expect(d.detail).toMatchObject({ path: first.path, body: expect.stringContaining("---") });
    expect((await a.ask("tab-1", "memory_read", { path: "/etc/passwd" }, "$error")).message).toBe("memory_read: no memory entry at /etc/passwd");
  });

  it("adds, reports a parse error for, and removes MCP servers; changes are not bridged until restart", async () => {
    let ev = await a.ask("tab-1", "mcp_specs_add", { spec: "  files=sh -c true " }, "$mcp_specs");
    expect(ev).toMatchObject({ bridged: false, specs: [{ raw: "files=sh -c true", name: "files", summary: "sh -c true", transport: "stdio" }] });
    ev = await a.ask("tab-1", "mcp_specs_add", { spec: "no equals sign" }, "$mcp_specs");
    expect((ev.specs as { raw: string; parseError?: string }[])[1]).toMatchObject({ raw: "no equals sign", parseError: expect.stringContaining("name=command") });
    ev = await a.ask("tab-1", "mcp_specs_add", { spec: "remote=https://mcp.example.com/sse" }, "$mcp_specs");
    expect((ev.specs as { transport: string }[])[2]).toMatchObject({ transport: "sse" });
    ev = await a.ask("tab-1", "mcp_specs_remove", { spec: "no equals sign" }, "$mcp_specs");
    expect((ev.specs as { raw: string }[]).map((s) => s.raw)).toEqual(["files=sh -c true", "remote=https://mcp.example.com/sse"]);
    expect((await a.ask("tab-1", "mcp_specs_remove", { spec: "ghost=x" }, "$error")).message).toMatch(/no MCP server configured/);
  });

  it("takes the cost of each turn off the balance", async () => {
    const before = [...a.events].reverse().find((e) => e.type === "$balance")!.total as number;
    const m = a.mark();
    a.tab("tab-1", "user_input", { text: "hello" });
    const after = await a.waitType("$balance", m);
    expect(after.total).toBeLessThan(before);
    expect(after).toMatchObject({ currency: "CNY", isAvailable: true, balanceInfos: [expect.objectContaining({ currency: "CNY" })] });
    await a.waitType("$turn_complete", m);
  });
});

describe("QQ bridge", () => {
  const qq = async (cmd: string, fields: Record<string, unknown> = {}) => a.ask("tab-1", cmd, fields, "$qq_settings");

  it("goes disconnected → connecting → connected and back, keeping the secret to itself", async () => {
    let s = await qq("qq_status_get");
    expect(s).toMatchObject({ configured: false, runtimeState: "disconnected", sandbox: true, access: "open (unbound)" });
    const secret = "AbCdEf0123456789XyZ";
    s = await qq("qq_config_save", { appId: "1234567890", appSecret: secret, sandbox: false });
    expect(s).toMatchObject({ configured: true, appId: "1234567890", appIdPreview: "123456...", sandbox: false });
    expect(s).not.toHaveProperty("appSecret");
    expect(fs.statSync(path.join(home, "secrets", "qq-app-secret")).mode & 0o777).toBe(0o600);

    const m = a.mark();
    a.tab("tab-1", "qq_connect");
    await a.waitFor((e) => e.type === "$qq_settings" && e.runtimeState === "connected", m);
    expect(a.since(m).filter((e) => e.type === "$qq_settings").map((e) => e.runtimeState)).toEqual(["connecting", "connected"]);
    // Saving again with an empty secret keeps the stored one.
    s = await qq("qq_config_save", { appId: "1234567890", appSecret: "", sandbox: false });
    expect(s).toMatchObject({ configured: true, runtimeState: "connected" });
    s = await qq("qq_disconnect");
    expect(s).toMatchObject({ runtimeState: "disconnected", enabled: false });
    expect(a.rawStdout.join("\n")).not.toContain(secret);
  });

  it("fails on a secret the platform would refuse, and when not configured", async () => {
    await qq("qq_config_save", { appId: "42", appSecret: "short!", sandbox: true });
    const m = a.mark();
    a.tab("tab-1", "qq_connect");
    const failed = await a.waitFor((e) => e.type === "$qq_settings" && e.runtimeState === "failed", m);
    expect(failed.lastError).toMatch(/App Secret/);
    await qq("qq_config_save", { appId: "", sandbox: true });
    const m2 = a.mark();
    a.tab("tab-1", "qq_connect");
    const s = await a.waitFor((e) => e.type === "$qq_settings", m2);
    expect(s).toMatchObject({ configured: false, runtimeState: "failed", lastError: expect.stringMatching(/^not configured/) });
  });

  // The rules are hand-edited in qq.json and read at each connection; saving the
  // credentials from the interface must keep them. The first sender binds one connection only.
  it.each([
    [{}, ["open (unbound)"], "open (unbound)"],
    [{ testSender: "u_first" }, ["open (unbound)", "first-sender (runtime only, u_first)"], "open (unbound)"],
    [{ owner: "o_abc", testSender: "u_first" }, ["owner o_abc"], "owner o_abc"],
    [{ owner: "o_abc", allowlist: ["a", "b", "c"] }, ["owner o_abc, allowlist 3"], "owner o_abc, allowlist 3"],
    [{ allowlist: [] }, ["allowlist 0"], "allowlist 0"],
    [{ allowlist: ["a", "not an id!"], testSender: "u_first" }, ["allowlist 1"], "allowlist 1"],
  ])("with the rules %j a connection reports the access %j", async (rules, accesses, afterDisconnect) => {
    const file = path.join(home, "qq.json");
    await qq("qq_disconnect");
    fs.writeFileSync(file, JSON.stringify({ appId: "1234567890", sandbox: true, ...rules }));
    await qq("qq_config_save", { appId: "1234567890", appSecret: "AbCdEf0123456789XyZ", sandbox: true });
    expect(JSON.parse(fs.readFileSync(file, "utf8"))).toMatchObject(rules);
    const m = a.mark();
    a.tab("tab-1", "qq_connect");
    const last = accesses[accesses.length - 1];
    await a.waitFor((e) => e.type === "$qq_settings" && e.runtimeState === "connected" && e.access === last, m);
    const connected = a.since(m).filter((e) => e.type === "$qq_settings" && e.runtimeState === "connected");
    expect(connected.map((e) => e.access)).toEqual(accesses);
    expect(await qq("qq_disconnect")).toMatchObject({ access: afterDisconnect });
  });
});
