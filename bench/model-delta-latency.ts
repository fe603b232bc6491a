// How long a streamed chunk of the model service takes to come out of the agent as its
// model.delta line: the stand-in agent in its real mode against a fake OpenAI-compatible
// service on 127.0.0.1, a long answer of numbered chunks, the time from the server's write of
// each chunk to the bench's read of the delta that carries it. The same stream read by a bare
// relay (fetch, split events, one stdout line each) gives the floor of loopback HTTP and the
// pipe, which the agent cannot go below. Prints figures; asserts nothing.
//
//   npm run --silent build:agent && npx vite-node bench/model-delta-latency.ts
//
// Environment: BENCH_CHUNKS (default 3000), BENCH_PAUSE_MS between chunks (default 2). With 0 the
// whole answer is written at once: the per-chunk figures then measure the queue, and the time to
// drain it (first write to last delta) is the figure to read.
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { answer, FakeOpenAIServer, type Chunk } from "../agent-sim/test/fixtures/fake-openai-server";
import { repoRoot } from "../e2e/support/paths";

const CHUNKS = Number(process.env.BENCH_CHUNKS ?? 3000);
const PAUSE_MS = Number(process.env.BENCH_PAUSE_MS ?? 2);
const AGENT = join(repoRoot, "agent-sim/dist/index.js");

/** The answer: chunk i carries "i|" and nothing else, so each delta names its chunks. */
function numberedAnswer() {
  const text = Array.from({ length: CHUNKS }, (_, i) => `${i}|`).join("");
  const reply = answer(text, { pauseMs: PAUSE_MS }) as Extract<ReturnType<typeof answer>, { kind: "stream" }>;
  // One numbered piece per chunk, whatever their lengths.
  const head = reply.chunks[0]!;
  const tail = reply.chunks[reply.chunks.length - 1]!;
  const body = Array.from({ length: CHUNKS }, (_, i) => withContent(head, `${i}|`));
  return { ...reply, chunks: [head, ...body, tail] };
}

function withContent(template: Chunk, content: string): Chunk {
  const choices = template.choices as Record<string, unknown>[];
  return { ...template, choices: [{ ...choices[0], delta: { content } }] };
}

function stats(samples: number[]): string {
  const s = [...samples].sort((a, b) => a - b);
  const at = (q: number) => s[Math.min(s.length - 1, Math.floor(q * s.length))]!;
  const f = (v: number) => `${(v * 1000).toFixed(0).padStart(5)} µs`;
  return `n=${s.length}  median ${f(at(0.5))}  p90 ${f(at(0.9))}  p99 ${f(at(0.99))}  max ${f(s[s.length - 1]!)}`;
}

/** Reads lines of a child's stdout and hands each with the moment it was read. */
function onLines(stream: NodeJS.ReadableStream, line: (text: string, at: number) => void): void {
  let buf = "";
  stream.setEncoding("utf8");
  stream.on("data", (chunk: string) => {
    const at = performance.now();
    buf += chunk;
    let nl: number;
    while ((nl = buf.indexOf("\n")) >= 0) {
      line(buf.slice(0, nl), at);
      buf = buf.slice(nl + 1);
    }
  });
}

interface Run {
  latencies: number[];
  /** From the first chunk written to the last delta read, ms. */
  spanMs: number;
}

async function measure(server: FakeOpenAIServer, run: (done: () => void, seen: (text: string, at: number) => void) => void): Promise<Run> {
  const written = new Map<number, number>();
  server.onChunkWritten = (chunk, at) => {
    const content = ((chunk.choices as { delta?: { content?: unknown } }[])[0]?.delta?.content ?? "") as string;
    const m = /^(\d+)\|$/.exec(content);
    if (m) written.set(Number(m[1]), at);
  };
  const latencies: number[] = [];
  let lastRead = 0;
  await new Promise<void>((resolve) =>
    run(resolve, (text, at) => {
      for (const m of text.matchAll(/(\d+)\|/g)) {
        const sent = written.get(Number(m[1]));
        if (sent === undefined) continue;
        latencies.push(at - sent);
        lastRead = at;
      }
    }),
  );
  server.onChunkWritten = undefined;
  return { latencies, spanMs: lastRead - Math.min(...written.values()) };
}

/** The agent: one warm-up turn, then the measured one. */
async function agentRun(server: FakeOpenAIServer): Promise<Run> {
  const home = mkdtempSync(join(tmpdir(), "veldrane-bench-"));
  const child = spawn(process.execPath, [AGENT, "desktop", "--home", home], {
    cwd: home,
    env: { ...process.env, VELDRANE_SIM_API_KEY: "sk-bench-0123456789", VELDRANE_SIM_FAST: "0", VELDRANE_SIM_SCRIPTED: "0" },
    stdio: ["pipe", "pipe", "inherit"],
  });
  const send = (o: object) => child.stdin.write(`${JSON.stringify(o)}\n`);
  let waiting: ((e: Record<string, unknown>) => void) | undefined;
  let onDelta: ((text: string, at: number) => void) | undefined;
  onLines(child.stdout, (line, at) => {
    const e = JSON.parse(line) as Record<string, unknown>;
    if (e.type === "model.delta") onDelta?.(e.text as string, at);
    waiting?.(e);
  });
  const next = (type: string) => new Promise<void>((resolve) => (waiting = (e) => e.type === type && resolve()));
  const ready = next("$jobs");
  await ready;
  send({ tabId: "tab-1", cmd: "settings_save", baseUrl: server.url });
  await next("$settings");
  server.enqueue(answer("warm-up answer"));
  send({ tabId: "tab-1", cmd: "user_input", text: "warm up" });
  await next("$turn_complete");
  server.enqueue(numberedAnswer());
  const result = await measure(server, (done, seen) => {
    onDelta = seen;
    void next("$turn_complete").then(done);
    send({ tabId: "tab-1", cmd: "user_input", text: "count" });
  });
  child.stdin.end();
  await new Promise((r) => child.on("exit", r));
  rmSync(home, { recursive: true, force: true });
  return result;
}

/** The floor: the same request read by a relay that does nothing but split and print events. */
const RELAY = `
const res = await fetch(process.argv[1], { method: "POST", headers: { "content-type": "application/json" }, body: "{}" });
const reader = res.body.getReader();
const dec = new TextDecoder();
let buf = "";
for (;;) {
  const { value, done } = await reader.read();
  if (done) break;
  buf += dec.decode(value, { stream: true });
  let at;
  while ((at = buf.indexOf("\\n\\n")) >= 0) {
    const event = buf.slice(0, at);
    buf = buf.slice(at + 2);
    if (event.startsWith("data: {")) process.stdout.write(JSON.stringify({ type: "delta", text: JSON.parse(event.slice(6)).choices[0].delta.content ?? "" }) + "\\n");
  }
}
`;

async function relayRun(server: FakeOpenAIServer): Promise<Run> {
  server.enqueue(numberedAnswer());
  return measure(server, (done, seen) => {
    const child = spawn(process.execPath, ["--input-type=module", "-e", RELAY, `${server.url}/chat/completions`], { stdio: ["ignore", "pipe", "inherit"] });
    onLines(child.stdout, (line, at) => seen(JSON.parse(line).text, at));
    child.on("exit", () => done());
  });
}

const server = await FakeOpenAIServer.start();
try {
  console.log(`model.delta latency: ${CHUNKS} chunks, ${PAUSE_MS} ms apart, server write → line read by the bench`);
  const line = (name: string, r: Run) =>
    console.log(`  ${name.padEnd(19)} ${stats(r.latencies)}  drained in ${r.spanMs.toFixed(0)} ms (${Math.round((r.latencies.length / r.spanMs) * 1000)} chunks/s)`);
  const floor = await relayRun(server);
  line("bare relay (floor)", floor);
  const agent = await agentRun(server);
  line("agent", agent);
  const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)]!;
  console.log(`  agent minus floor, medians: ${((median(agent.latencies) - median(floor.latencies)) * 1000).toFixed(0)} µs`);
} finally {
  await server.close();
}
