import * as fs from "node:fs";
import * as path from "node:path";
import { fileURLToPath } from "node:url";
import { afterEach, expect, it } from "vitest";
import { AgentProcess, livingProcesses, makeDirs, type Event } from "./agent-process.ts";
import { answer, FakeOpenAIServer, toolCalls } from "./fixtures/fake-openai-server.ts";
import { startHttpMcpServer } from "./fixtures/mcp-http-server.ts";

/** Live MCP servers: a fixture server written with the SDK, started by the agent over stdio. */

const FIXTURE = path.join(path.dirname(fileURLToPath(import.meta.url)), "fixtures", "mcp-echo-server.mjs");
/** Starting node and the SDK takes a while on a busy machine. */
const SLOW = 30_000;
const TEST_TIMEOUT = { timeout: 90_000 };

let cleanups: (() => Promise<void> | void)[] = [];
afterEach(async () => {
  for (const c of cleanups.reverse()) await c();
  cleanups = [];
});

async function setup() {
  const server = await FakeOpenAIServer.start();
  const dirs = makeDirs();
  const agents: AgentProcess[] = [];
  cleanups.push(async () => {
    for (const a of agents) a.kill();
    await server.close();
    dirs.cleanup();
  });
  const start = async () => {
    const a = new AgentProcess({ home: dirs.home, workspace: dirs.workspace, env: { VELDRANE_SIM_FAST: "0", VELDRANE_SIM_SCRIPTED: "0" } });
    agents.push(a);
    await a.ready();
    return a;
  };
  const log = path.join(dirs.home, "..", "mcp-calls.log");
  return { server, dirs, start, log, spec: `echo=node ${FIXTURE} ${log}` };
}

type Spec = { raw: string; status?: string; statusReason?: string; toolCount?: number };
const specsOf = (e: Event) => e.specs as Spec[];

function waitForStatus(a: AgentProcess, raw: string, status: string, from = 0): Promise<Event> {
  return a.waitFor((e) => e.type === "$mcp_specs" && specsOf(e).some((s) => s.raw === raw && s.status === status), from, SLOW);
}

async function turn(a: AgentProcess, text: string): Promise<Event[]> {
  const m = a.mark();
  a.tab("tab-1", "user_input", { text });
  await a.waitFor((e) => e.type === "$turn_complete", m, SLOW);
  return a.since(m);
}

async function gone(needle: string): Promise<void> {
  await expect.poll(() => livingProcesses(needle), { timeout: 10_000, interval: 100 }).toEqual([]);
}

it("starts a server when it is added, offers its tools to the model, routes calls to it, and stops it when removed", TEST_TIMEOUT, async () => {
  const { server, start, log, spec } = await setup();
  const a = await start();
  await a.ask("tab-1", "settings_save", { baseUrl: server.url }, "$settings");

  const m = a.mark();
  const added = await a.ask("tab-1", "mcp_specs_add", { spec }, "$mcp_specs");
  // Live at once: the session has the server without a restart.
  expect(added).toMatchObject({ bridged: true, specs: [{ raw: spec, name: "echo", transport: "stdio", status: "handshake" }] });
  const connected = await waitForStatus(a, spec, "connected", m);
  expect(specsOf(connected)[0]).toMatchObject({ toolCount: 2 });
  expect(livingProcesses(log)).toHaveLength(1);

  server.enqueue(toolCalls([{ name: "mcp__echo__echo", args: { text: "hello over mcp" } }]), answer("The server said hello."));
  const ev = await turn(a, "ask the echo server");
  const offered = server.requests[0]!.body.tools as { function: { name: string; description: string; parameters: { properties: object } } }[];
  const echo = offered.find((t) => t.function.name === "mcp__echo__echo")!;
  expect(echo.function.description).toContain("Answers the text it is given.");
  expect(echo.function.parameters.properties).toHaveProperty("text");
  expect(ev.find((e) => e.type === "tool.result")).toMatchObject({ output: "hello over mcp", ok: true });
  expect(server.messages(1).at(-1)).toMatchObject({ role: "tool", content: "hello over mcp" });
  expect(fs.readFileSync(log, "utf8")).toContain("echo hello over mcp");

  // A result of megabytes reaches the model cut down, and the server stays usable.
  server.enqueue(toolCalls([{ name: "mcp__echo__big", args: { bytes: 3_000_000 } }]), answer("That was big."));
  const big = (await turn(a, "a big one")).find((e) => e.type === "tool.result")!;
  expect(big.ok).toBe(true);
  expect((big.output as string).length).toBeLessThan(70_000);

  const r = a.mark();
  const removed = await a.ask("tab-1", "mcp_specs_remove", { spec }, "$mcp_specs");
  expect(removed.specs).toEqual([]);
  await gone(log);
  server.enqueue(answer("No tools from servers now."));
  await turn(a, "anything left?");
  const last = server.requests.at(-1)!.body.tools as { function: { name: string } }[];
  expect(last.some((t) => t.function.name.startsWith("mcp__"))).toBe(false);
  // Once removed, a server's later life is not reported.
  expect(a.since(r).filter((e) => e.type === "$mcp_specs").every((e) => specsOf(e).length === 0)).toBe(true);
});

it("starts the configured servers with the agent and stops them when it exits", TEST_TIMEOUT, async () => {
  const { start, log, spec } = await setup();
  const first = await start();
  await first.ask("tab-1", "mcp_specs_add", { spec }, "$mcp_specs");
  await waitForStatus(first, spec, "connected");
  await first.close();
  await gone(log);

  const again = await start();
  await waitForStatus(again, spec, "connected");
  expect(livingProcesses(log)).toHaveLength(1);
  const { code } = await again.close();
  expect(code).toBe(0);
  await gone(log);
});

it("reports a server that cannot start as failed, with the reason", TEST_TIMEOUT, async () => {
  const { start } = await setup();
  const a = await start();
  const spec = "ghost=/no/such/mcp-server --flag";
  await a.ask("tab-1", "mcp_specs_add", { spec }, "$mcp_specs");
  const failed = await waitForStatus(a, spec, "failed");
  expect(specsOf(failed).find((s) => s.raw === spec)!.statusReason).toMatch(/ENOENT|not found|closed/i);
  const quoted = "quoted=node 'unclosed";
  await a.ask("tab-1", "mcp_specs_add", { spec: quoted }, "$mcp_specs");
  const bad = await waitForStatus(a, quoted, "failed");
  expect(specsOf(bad).find((s) => s.raw === quoted)!.statusReason).toBe("cannot read the command: a single quote is not closed");
});

it("reaches a server at an HTTP address and routes calls to it", TEST_TIMEOUT, async () => {
  const { server, start } = await setup();
  const remote = await startHttpMcpServer();
  cleanups.push(() => remote.close());
  const a = await start();
  await a.ask("tab-1", "settings_save", { baseUrl: server.url }, "$settings");
  const spec = `remote=${remote.url}`;
  await a.ask("tab-1", "mcp_specs_add", { spec }, "$mcp_specs");
  const connected = await waitForStatus(a, spec, "connected");
  expect(specsOf(connected)[0]).toMatchObject({ transport: "sse", toolCount: 1 });
  server.enqueue(toolCalls([{ name: "mcp__remote__shout", args: { text: "quiet please" } }]), answer("It shouted."));
  const ev = await turn(a, "shout");
  expect(ev.find((e) => e.type === "tool.result")).toMatchObject({ output: "QUIET PLEASE", ok: true });
  expect(remote.calls).toEqual(["quiet please"]);
});
