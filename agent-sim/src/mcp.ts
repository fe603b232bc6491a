import * as fs from "node:fs";
import * as path from "node:path";
import type { McpSpecInfo } from "../../src/protocol.ts";
import { readJson, writeFileAtomic } from "./fs-util.ts";

export type ParsedSpec =
  | { ok: true; name: string; transport: "stdio" | "sse"; target: string }
  | { ok: false; error: string };

/**
 * An MCP server spec reads "name=command args" for a server started as a child process, or
 * "name=https://host/sse" for one reached over server-sent events.
 */
export function parseMcpSpec(raw: string): ParsedSpec {
  const eq = raw.indexOf("=");
  if (eq < 0) return { ok: false, error: 'expected "name=command args" or "name=https://host/sse"' };
  const name = raw.slice(0, eq).trim();
  const target = raw.slice(eq + 1).trim();
  if (!/^[A-Za-z0-9][\w.-]*$/.test(name)) return { ok: false, error: `bad server name "${name}": use letters, digits, ".", "_" or "-"` };
  if (target === "") return { ok: false, error: "missing command or address after =" };
  if (/^[a-z][a-z0-9+.-]*:\/\//i.test(target)) {
    if (!/^https?:\/\/[^\s/]+/i.test(target)) return { ok: false, error: `unsupported address "${target}": use http or https` };
    return { ok: true, name, transport: "sse", target };
  }
  return { ok: true, name, transport: "stdio", target };
}

/** The life of started servers, when the agent starts them (see McpHub). */
export interface McpLiveness {
  state(raw: string): Pick<McpSpecInfo, "status" | "statusReason" | "toolCount"> | undefined;
}

/**
 * Configured MCP servers. With `live`, servers are started as they are configured and their
 * real state is reported; every change is live at once. Without it (the scripted mode) the
 * servers configured when the agent started count as bridged into the running sessions, and
 * a change made since needs a restart to go live, which is what `bridged` false tells the
 * interface.
 */
export class McpRegistry {
  private readonly file: string;
  private specs: string[];
  private readonly atStart: Set<string>;

  constructor(home: string, private readonly live?: McpLiveness) {
    this.file = path.join(home, "mcp.json");
    const stored = readJson<unknown>(this.file);
    this.specs = Array.isArray(stored) ? stored.filter((s): s is string => typeof s === "string") : [];
    this.atStart = new Set(this.specs);
  }

  /** False when that MCP server line is already configured. */
  add(raw: string): boolean {
    if (this.specs.includes(raw)) return false;
    this.specs = [...this.specs, raw];
    this.save();
    return true;
  }

  remove(raw: string): boolean {
    if (!this.specs.includes(raw)) return false;
    this.specs = this.specs.filter((s) => s !== raw);
    this.save();
    return true;
  }

  get configured(): readonly string[] {
    return this.specs;
  }

  get bridged(): boolean {
    if (this.live) return true;
    return this.specs.length === this.atStart.size && this.specs.every((s) => this.atStart.has(s));
  }

  list(): McpSpecInfo[] {
    return this.specs.map((raw) => {
      const parsed = parseMcpSpec(raw);
      if (!parsed.ok) return { raw, summary: raw, transport: "unknown", parseError: parsed.error };
      const info: McpSpecInfo = { raw, name: parsed.name, summary: parsed.target, transport: parsed.transport };
      if (this.live) return { ...info, ...this.live.state(raw) };
      if (!this.atStart.has(raw)) return info;
      // Servers of this run: a stdio server is live when its program exists.
      if (parsed.transport === "stdio") {
        const program = parsed.target.split(/\s+/)[0]!;
        if (!findProgram(program)) return { ...info, status: "failed", statusReason: `command not found: ${program}` };
      }
      return { ...info, status: "connected", toolCount: 3 + (parsed.name.length % 5) };
    });
  }

  private save(): void {
    writeFileAtomic(this.file, JSON.stringify(this.specs, null, 2) + "\n");
  }
}

function findProgram(program: string): boolean {
  const candidates = program.includes("/")
    ? [program]
    : (process.env.PATH ?? "").split(path.delimiter).filter(Boolean).map((d) => path.join(d, program));
  return candidates.some((c) => {
    try {
      fs.accessSync(c, fs.constants.X_OK);
      return fs.statSync(c).isFile();
    } catch {
      return false;
    }
  });
}
