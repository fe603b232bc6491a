import type { Client } from "@modelcontextprotocol/sdk/client/index.js";
import type { StdioClientTransport } from "@modelcontextprotocol/sdk/client/stdio.js";
import type { McpSpecInfo } from "../../src/protocol.ts";
import { commandWords } from "./command-words.ts";
import { parseMcpSpec } from "./mcp.ts";
import { AGENT_VERSION } from "./settings-store.ts";

/** A tool of a live server, under the name the model calls it by. */
export interface McpTool {
  /** `mcp__<server>__<tool>`, limited to the characters and length tool names may have. */
  qualified: string;
  server: string;
  name: string;
  description: string;
  inputSchema: Record<string, unknown>;
}

export interface McpCallOutcome {
  output: string;
  ok: boolean;
}

type LiveState = Pick<McpSpecInfo, "status" | "statusReason" | "toolCount">;

interface Live {
  raw: string;
  name: string;
  state: LiveState;
  tools: McpTool[];
  client?: Client;
  /** The server's process, for a server started over stdio. */
  stdio?: StdioClientTransport;
  /** Set once the server's entry is removed: nothing it does later may change what is reported. */
  stopped: boolean;
}

/** How long a server may take to start and answer the handshake (npx may download first). */
const CONNECT_TIMEOUT_MS = 60_000;
const CALL_TIMEOUT_MS = 120_000;

/**
 * The MCP servers of the running agent, live: each configured server is started (a child
 * process over stdio, or an HTTP address), its tools are listed and offered to the model,
 * and it is stopped when its entry is removed or the agent ends. `onChange` fires whenever a
 * server's status changes, so the interface can be told.
 */
export class McpHub {
  private readonly live = new Map<string, Live>();
  /** Processes of removed servers that have not ended yet. */
  private readonly closing = new Set<number>();

  constructor(
    private readonly cwd: string,
    private readonly onChange: () => void,
    private readonly diagnostic: (text: string) => void,
  ) {}

  /** Starts the servers of new specs and stops those of specs no longer configured. */
  sync(specs: readonly string[]): void {
    for (const raw of specs) if (!this.live.has(raw)) this.start(raw);
    for (const raw of [...this.live.keys()]) if (!specs.includes(raw)) void this.stop(raw);
  }

  /** What the interface shows of a server's life; undefined for a spec never started. */
  state(raw: string): LiveState | undefined {
    return this.live.get(raw)?.state;
  }

  /** The tools of every connected server. */
  tools(): McpTool[] {
    return [...this.live.values()].filter((l) => l.state.status === "connected").flatMap((l) => l.tools);
  }

  async call(qualified: string, args: Record<string, unknown>, signal: AbortSignal): Promise<McpCallOutcome> {
    const live = [...this.live.values()].find((l) => l.tools.some((t) => t.qualified === qualified));
    const tool = live?.tools.find((t) => t.qualified === qualified);
    if (!live || !tool) return { output: `no MCP tool named ${qualified}`, ok: false };
    if (live.state.status !== "connected" || !live.client)
      return { output: `the MCP server ${live.name} is not connected (${live.state.statusReason ?? live.state.status})`, ok: false };
    try {
      const result = await live.client.callTool({ name: tool.name, arguments: args }, undefined, { signal, timeout: CALL_TIMEOUT_MS });
      return { output: resultText(result), ok: result.isError !== true };
    } catch (err) {
      return { output: `MCP ${live.name}/${tool.name} failed: ${(err as Error).message}`, ok: false };
    }
  }

  /** At the agent's end: every server is asked to stop, briefly; then its process is killed. */
  async closeAll(graceMs: number): Promise<void> {
    const all = [...this.live.keys()];
    await Promise.race([Promise.all(all.map((raw) => this.stop(raw))), new Promise((r) => setTimeout(r, graceMs).unref())]);
    this.killAll();
  }

  /** The last resort before exit: every server process still there gets SIGKILL. */
  killAll(): void {
    const pids = [...this.closing, ...[...this.live.values()].map((l) => l.stdio?.pid)];
    for (const pid of pids) {
      if (!pid) continue;
      try {
        process.kill(pid, "SIGKILL");
      } catch {
        /* already gone */
      }
    }
  }

  private start(raw: string): void {
    const parsed = parseMcpSpec(raw);
    // An entry that does not parse is never started; its parse error is what the interface shows.
    if (!parsed.ok) return;
    const live: Live = { raw, name: parsed.name, state: { status: "handshake" }, tools: [], stopped: false };
    this.live.set(raw, live);
    void this.connect(live, parsed.transport, parsed.target);
  }

  private async connect(live: Live, kind: "stdio" | "sse", target: string): Promise<void> {
    try {
      const client = kind === "stdio" ? await this.connectStdio(live, target) : await connectHttp(live, target);
      if (live.stopped) return void client.close().catch(() => {});
      const tools: McpTool[] = [];
      let cursor: string | undefined;
      do {
        const page = await client.listTools(cursor ? { cursor } : undefined, { timeout: CONNECT_TIMEOUT_MS });
        for (const t of page.tools) tools.push(toolOf(live.name, t));
        cursor = page.nextCursor;
      } while (cursor);
      if (live.stopped) return void client.close().catch(() => {});
      live.tools = tools;
      live.state = { status: "connected", toolCount: tools.length };
      // A server that goes away later is reported, not silently dropped.
      client.onclose = () => this.fail(live, "the server closed the connection");
    } catch (err) {
      if (live.stopped) return;
      live.client?.close().catch(() => {});
      live.client = undefined;
      live.tools = [];
      live.state = { status: "failed", statusReason: (err as Error).message || String(err) };
    }
    this.changed(live);
  }

  private async connectStdio(live: Live, target: string): Promise<Client> {
    const words = commandWords(target);
    if (typeof words === "string") throw new Error(`cannot read the command: ${words}`);
    if (words.length === 0) throw new Error("no command to start");
    const { StdioClientTransport } = await import("@modelcontextprotocol/sdk/client/stdio.js");
    // The default environment of the SDK: a few harmless variables, never the agent's keys.
    const transport = new StdioClientTransport({ command: words[0]!, args: words.slice(1), cwd: this.cwd, stderr: "pipe" });
    live.stdio = transport;
    let tail = "";
    transport.stderr?.on("data", (chunk: Buffer) => {
      tail = (tail + chunk.toString("utf8")).slice(-2000);
      const lines = tail.split("\n");
      tail = lines.pop()!;
      for (const line of lines) if (line.trim()) this.diagnostic(`mcp ${live.name}: ${line.slice(0, 500)}`);
    });
    const client = await newClient(live);
    await client.connect(transport, { timeout: CONNECT_TIMEOUT_MS });
    return client;
  }

  private fail(live: Live, reason: string): void {
    if (live.stopped || live.state.status === "failed") return;
    live.tools = [];
    live.state = { status: "failed", statusReason: reason };
    this.changed(live);
  }

  private async stop(raw: string): Promise<void> {
    const live = this.live.get(raw);
    if (!live) return;
    this.live.delete(raw);
    live.stopped = true;
    const pid = live.stdio?.pid;
    if (pid) this.closing.add(pid);
    try {
      // Closing ends the server: its input is closed, then it is terminated if it lingers.
      await live.client?.close();
    } catch {
      /* the server is gone either way */
    }
    if (pid) this.closing.delete(pid);
  }

  private changed(live: Live): void {
    if (!live.stopped) this.onChange();
  }
}

/**
 * A client that the server's entry knows, so it can be closed whatever happens next. The SDK
 * is loaded on first use: most runs configure no server, and the agent starts sooner without it.
 */
async function newClient(live: Live): Promise<Client> {
  const { Client } = await import("@modelcontextprotocol/sdk/client/index.js");
  const client = new Client({ name: "veldrane-sim", version: AGENT_VERSION });
  live.client = client;
  return client;
}

/** Streamable HTTP first, as current servers speak it; the older SSE transport otherwise. */
async function connectHttp(live: Live, target: string): Promise<Client> {
  const url = new URL(target);
  const [{ StreamableHTTPClientTransport }, { SSEClientTransport }] = await Promise.all([
    import("@modelcontextprotocol/sdk/client/streamableHttp.js"),
    import("@modelcontextprotocol/sdk/client/sse.js"),
  ]);
  const client = await newClient(live);
  try {
    await client.connect(new StreamableHTTPClientTransport(url), { timeout: CONNECT_TIMEOUT_MS });
    return client;
  } catch (first) {
    await client.close().catch(() => {});
    const fallback = await newClient(live);
    try {
      await fallback.connect(new SSEClientTransport(url), { timeout: CONNECT_TIMEOUT_MS });
      return fallback;
    } catch {
      throw first;
    }
  }
}

function toolOf(server: string, t: { name: string; description?: string; inputSchema: Record<string, unknown> }): McpTool {
  return {
    qualified: qualifiedName(server, t.name),
    server,
    name: t.name,
    description: t.description ?? "",
    inputSchema: t.inputSchema,
  };
}

/** Tool names the chat completions API accepts: letters, digits, "_" and "-", at most 64. */
export function qualifiedName(server: string, tool: string): string {
  return `mcp__${server}__${tool}`.replace(/[^A-Za-z0-9_-]/g, "_").slice(0, 64);
}

/** The text the model reads of a tool's result: text parts as they are, other parts named. */
export function resultText(result: Record<string, unknown>): string {
  const content = Array.isArray(result.content) ? (result.content as Record<string, unknown>[]) : [];
  const parts = content.map((c) => {
    switch (c.type) {
      case "text":
        return String(c.text ?? "");
      case "image":
      case "audio":
        return `[${c.type} ${String(c.mimeType ?? "")}]`;
      case "resource": {
        const r = (c.resource ?? {}) as Record<string, unknown>;
        return typeof r.text === "string" ? r.text : `[resource ${String(r.uri ?? "")}]`;
      }
      case "resource_link":
        return `[${String(c.name ?? "resource")}](${String(c.uri ?? "")})`;
      default:
        return JSON.stringify(c);
    }
  });
  if (parts.length === 0 && result.structuredContent !== undefined) return JSON.stringify(result.structuredContent);
  return parts.join("\n");
}
