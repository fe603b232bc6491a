// Agent output to the page: how fast lines travel, and what the app costs in memory.
//
//   scripts/with-display.sh npx vite-node bench/relay.ts
//
// One data file of 200,000 JSON lines of about 200 bytes, the shape of the
// agent's streamed events, measured three ways:
//   floor       `cat` of the file through a pipe, nothing else
//   relay core  the host's agent relay alone (build/bin/relay_bench, when built):
//               8 KiB reads, line framing, UTF-8 check, event payloads
//   to the page the real app under WebDriver: a fixture agent copies the file to its
//               stdout when asked, and a listener in the page counts rpc:event until
//               the last line (the page's own root listens too: the lines carry no
//               tab, so it parses and drops them)
// Then the app's resident memory after start and after the flood: the host
// and its WebKit processes, from /proc.
//
// Environment: VELDRANE_BINARY (default build/bin/veldrane), RELAY_BENCH
// (default build/bin/relay_bench), BENCH_LINES, BENCH_LINE_BYTES, BENCH_RUNS.
import { execFileSync, spawnSync } from "node:child_process";
import { existsSync, mkdtempSync, rmSync, statSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { descendants, fixtureCli, hostInvoke, inPage, launchApp, repoRoot, residentKiB, type App } from "../e2e/support";
import { processName } from "../e2e/support/processes";

const LINES = Number(process.env.BENCH_LINES ?? 200_000);
const LINE_BYTES = Number(process.env.BENCH_LINE_BYTES ?? 200);
const RUNS = Number(process.env.BENCH_RUNS ?? 3);
const RELAY_BENCH = process.env.RELAY_BENCH ?? join(repoRoot, "build/bin/relay_bench");

function writeData(file: string): number {
  const lines: string[] = [];
  for (let i = 0; i < LINES; i++) {
    const head = `{"type":"bench.line","seq":${i},"text":"`;
    lines.push(head + "x".repeat(Math.max(0, LINE_BYTES - head.length - 2)) + '"}');
  }
  writeFileSync(file, lines.join("\n") + "\n");
  return statSync(file).size;
}

function row(label: string, seconds: number, lines: number, bytes: number): void {
  const perSecond = Math.round(lines / seconds).toLocaleString("en-US");
  const mbPerSecond = (bytes / 1e6 / seconds).toFixed(1);
  console.log(
    `${label.padEnd(14)} ${(seconds * 1000).toFixed(0).padStart(7)} ms  ${lines.toLocaleString("en-US").padStart(9)} lines` +
      `  ${perSecond.padStart(11)} lines/s  ${mbPerSecond.padStart(7)} MB/s`,
  );
}

function floor(file: string, bytes: number): void {
  let best = Infinity;
  for (let run = 0; run < RUNS; run++) {
    const start = process.hrtime.bigint();
    const result = spawnSync("sh", ["-c", `cat "$1" | cat > /dev/null`, "sh", file]);
    if (result.status !== 0) throw new Error("cat failed");
    best = Math.min(best, Number(process.hrtime.bigint() - start) / 1e9);
  }
  row("floor (cat)", best, LINES, bytes);
}

function relayCore(file: string, bytes: number): void {
  if (!existsSync(RELAY_BENCH)) {
    console.log(`relay core     (skipped: ${RELAY_BENCH} is not built)`);
    return;
  }
  let best = Infinity;
  for (let run = 0; run < RUNS; run++) {
    const out = execFileSync(
      RELAY_BENCH,
      ["--data", file, "--lines", String(LINES), "--line-bytes", String(LINE_BYTES), "--huge-mib", "0"],
      { encoding: "utf8" },
    );
    const figures = Object.fromEntries(
      out.split("\n").filter((l) => l.includes("=")).map((l) => l.split("=", 2) as [string, string]),
    );
    best = Math.min(best, Number(figures.relay_core_seconds));
  }
  row("relay core", best, LINES, bytes);
}

function memoryReport(label: string, app: App): void {
  const processes = [{ pid: app.pid, name: "veldrane (host)" }, ...descendants(app.pid).map((p) => ({ pid: p.pid, name: processName(p.pid) ?? "?" }))];
  let total = 0;
  const parts = processes
    .map((p) => ({ ...p, kib: residentKiB(p.pid) }))
    .filter((p) => p.kib > 0 && p.name !== "node")
    .map((p) => {
      total += p.kib;
      return `${p.name} ${(p.kib / 1024).toFixed(0)} MB`;
    });
  console.log(`memory ${label}: ${(total / 1024).toFixed(0)} MB resident, agent excluded (${parts.join(", ")})`);
}

async function toThePage(file: string, bytes: number): Promise<void> {
  const app = await launchApp({ cli: fixtureCli("echo-agent.mjs") });
  try {
    // Let the start settle before the first figure.
    await new Promise((r) => setTimeout(r, 2000));
    memoryReport("after start", app);
    await hostInvoke(app.driver, "rpc_spawn"); // null when the page has started it already
    for (let run = 0; run < RUNS; run++) {
      const result = await inPage<{ ms: number; count: number; lastSeq: number }>(
        app.driver,
        `async (expected, path) => {
           let count = 0, lastLine = "";
           let finish;
           const done = new Promise((resolve) => (finish = resolve));
           const off = await window.__veldrane.listen("rpc:event", ({ data }) => {
             if (!data.startsWith('{"type":"bench.line"')) return;
             if (++count === expected) { lastLine = data; finish(); }
           });
           const start = performance.now();
           await window.__veldrane.invoke("rpc_send", { line: JSON.stringify({ cmd: "cat", path }) });
           await done;
           const ms = performance.now() - start;
           off();
           return { ms, count, lastSeq: JSON.parse(lastLine).seq };
         }`,
        LINES,
        file,
      );
      if (result.count !== LINES || result.lastSeq !== LINES - 1) throw new Error(`lost lines: ${JSON.stringify(result)}`);
      row(`to the page #${run + 1}`, result.ms / 1000, LINES, bytes);
    }
    await new Promise((r) => setTimeout(r, 2000));
    memoryReport("after the runs", app);
  } finally {
    await app.close();
  }
}

const dir = mkdtempSync(join(tmpdir(), "veldrane-relay-bench-"));
try {
  const file = join(dir, "lines.jsonl");
  const bytes = writeData(file);
  console.log(`${LINES.toLocaleString("en-US")} lines, ${(bytes / 1e6).toFixed(1)} MB; best of ${RUNS} for floor and relay core`);
  floor(file, bytes);
  relayCore(file, bytes);
  await toThePage(file, bytes);
} finally {
  rmSync(dir, { recursive: true, force: true });
}
