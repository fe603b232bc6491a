// Per-frame rendering cost of the thread while the stand-in agent's 200 KB
// answer streams in, in headless Chromium.
//
//   npx vite-node bench/thread-render.ts
//   CHUNK=20000 npx vite-node bench/thread-render.ts   (characters per frame: a stream
//                                                    faster than the page can draw)
//   ONLY=bars npx vite-node bench/thread-render.ts     (only the status bar and panel comparison)
//
// A bench page (bench/thread-render.html) holds the real thread with three
// finished turns and streams longAnswer() into a fourth, 170 characters per
// display frame (200 KB in 20 s at 60 fps, one batch per frame as the root
// delivers deltas). Each frame is timed from the state
// change to a laid-out DOM: React render, commit, layout. Printed, per 10 KB
// of answer: the memoised renderer (finished Markdown blocks kept, only the
// open block re-read) and a naive render that parses the whole text each
// frame, plus how often the earlier answers' DOM changed meanwhile (it must
// stay 0). Then the same stream, with a usage event after every frame's text
// (a context breakdown, every 30th frame a model call's usage), timed with and
// without the status bar and the context panel beside the thread, alternating
// (without, with, with, without) over the answer's first 60 KB; and how often
// the usage events redrew the thread (it must stay 0).
// Needs /usr/bin/chromium (Debian package "chromium").

import { spawn } from "node:child_process";
import { createReadStream, existsSync, mkdtempSync, rmSync, statSync } from "node:fs";
import { createServer } from "node:http";
import { cpus, loadavg, tmpdir } from "node:os";
import { extname, join, resolve } from "node:path";
import react from "@vitejs/plugin-react";
import { build } from "vite";

const repo = resolve(import.meta.dirname, "..");
const CHROMIUM = process.env.CHROMIUM ?? "/usr/bin/chromium";
const FRAME_MS = 1000 / 60;

interface Sample {
  chars: number;
  /** React render and commit, then layout. */
  ms: number;
  /** React render and commit alone. */
  react: number;
}
interface Run {
  samples: Sample[];
  earlierMutations: number;
}
interface ChromeRun {
  frames: number[];
  usage: number[];
  threadCommitsOnUsage: number;
  threadCommitsOnText: number;
}
interface Result {
  chrome: { without: ChromeRun; with: ChromeRun; chars: number };
  total: number;
  /** Absent when only the bars were measured. */
  memoised?: Run;
  naive?: Run;
  parts?: { thread: number; markdownOnly: number; idle: number };
  userAgent: string;
  error?: string;
}

const work = mkdtempSync(join(tmpdir(), "thread-render-"));
const out = join(work, "dist");

await build({
  root: repo,
  logLevel: "warn",
  configFile: false,
  plugins: [react()],
  resolve: {
    // The thread's cards import "../../markdown/markdown"; the bench page can switch it to a naive render.
    alias: [{ find: /^\.\.\/\.\.\/markdown\/markdown$/, replacement: join(repo, "bench/thread-render.markdown.tsx") }],
  },
  build: { outDir: out, emptyOutDir: true, rollupOptions: { input: join(repo, "bench/thread-render.html") }, assetsInlineLimit: 0 },
});

const TYPES: Record<string, string> = {
  ".html": "text/html",
  ".js": "text/javascript",
  ".css": "text/css",
  ".woff2": "font/woff2",
  ".woff": "font/woff",
  ".ttf": "font/ttf",
};

let report!: (r: Result) => void;
const reported = new Promise<Result>((resolve) => (report = resolve));
const server = createServer((req, res) => {
  if (req.method === "POST" && req.url === "/result") {
    let body = "";
    req.on("data", (c) => (body += c));
    req.on("end", () => {
      res.end("ok");
      report(JSON.parse(body));
    });
    return;
  }
  const path = join(out, decodeURIComponent((req.url ?? "/").split("?")[0]));
  if (!path.startsWith(out) || !existsSync(path) || !statSync(path).isFile()) {
    res.statusCode = 404;
    res.end();
    return;
  }
  res.setHeader("content-type", TYPES[extname(path)] ?? "application/octet-stream");
  createReadStream(path).pipe(res);
});
await new Promise<void>((listening) => server.listen(0, "127.0.0.1", listening));
const { port } = server.address() as { port: number };

const chrome = spawn(
  CHROMIUM,
  [
    "--headless",
    "--no-sandbox",
    "--disable-gpu",
    "--disable-background-networking",
    "--disable-component-update",
    "--no-first-run",
    "--disable-sync",
    `--user-data-dir=${join(work, "profile")}`,
    "--window-size=1280,800",
    `http://127.0.0.1:${port}/bench/thread-render.html?chunk=${process.env.CHUNK ?? 170}&only=${process.env.ONLY ?? ""}`,
  ],
  { stdio: "ignore" },
);
const exitedEarly = new Promise<never>((_, fail) => chrome.on("exit", (code) => fail(new Error(`chromium exited early (${code})`))));
let timer: NodeJS.Timeout | undefined;
const timedOut = new Promise<never>((_, fail) => {
  // A loaded machine draws slowly: the whole run may take a while.
  timer = setTimeout(() => fail(new Error("the bench page did not report within 30 minutes")), 1_800_000);
});

let result: Result;
try {
  result = await Promise.race([reported, exitedEarly, timedOut]);
} finally {
  clearTimeout(timer);
  chrome.removeAllListeners("exit");
  chrome.kill("SIGTERM");
  server.close();
}

rmSync(work, { recursive: true, force: true });
if (result.error) throw new Error(result.error);

const median = (xs: number[]) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length === 0 ? NaN : s[Math.floor(s.length / 2)];
};
const fmt = (ms: number) => (Number.isNaN(ms) ? "—" : ms.toFixed(2)).padStart(7);

const load = loadavg()[0];
console.log(`browser: ${result.userAgent}`);
console.log(`machine: ${cpus().length} cores, load average ${load.toFixed(1)} (figures grow with the load)`);
const { memoised, naive: naiveRun, parts } = result;
if (memoised && naiveRun && parts) {
  console.log(`thread render per frame, ${(result.total / 1000).toFixed(0)} KB answer streamed in ${memoised.samples.length} frames of ${process.env.CHUNK ?? 170} characters`);
  console.log("");
  console.log("           │ memoised (ms per frame)            │ naive whole-text");
  console.log("    answer │  median    max  react median        │   (ms per frame)");
  console.log("───────────┼────────────────────────────────────┼─────────────────");
  const bucket = 10_000;
  for (let upTo = bucket; upTo < result.total + bucket; upTo += bucket) {
    const inBucket = memoised.samples.filter((s) => s.chars > upTo - bucket && s.chars <= upTo);
    if (inBucket.length === 0) continue;
    const naive = naiveRun.samples.filter((s) => s.chars > upTo - bucket && s.chars <= upTo).map((s) => s.ms);
    const label = `${(Math.min(upTo, result.total) / 1000).toFixed(0)} KB`.padStart(10);
    const ms = inBucket.map((s) => s.ms);
    console.log(
      `${label} │ ${fmt(median(ms))} ${fmt(Math.max(...ms))} ${fmt(median(inBucket.map((s) => s.react)))}          │ ${fmt(naive.length ? Math.max(...naive) : NaN)}`,
    );
  }
  const all = memoised.samples.map((s) => s.ms);
  const over = all.filter((ms) => ms > FRAME_MS).length;
  const tenth = Math.max(1, Math.floor(all.length / 10));
  console.log("");
  console.log(
    `memoised: median ${median(all).toFixed(2)} ms (first tenth ${median(all.slice(0, tenth)).toFixed(2)}, last tenth ${median(all.slice(-tenth)).toFixed(2)}), ` +
      `max ${Math.max(...all).toFixed(2)} ms, ${over} of ${all.length} frames over ${FRAME_MS.toFixed(1)} ms`,
  );
  const naiveAll = naiveRun.samples.map((s) => s.ms);
  console.log(`naive: at ${(naiveRun.samples.at(-1)!.chars / 1000).toFixed(0)} KB ${naiveAll.at(-1)!.toFixed(2)} ms per frame`);
  console.log(
    `side by side in the same frames (medians, React only): thread ${parts.thread.toFixed(2)} ms, ` +
      `the Markdown renderer alone on the same text ${parts.markdownOnly.toFixed(2)} ms; ` +
      `the thread redrawn for a change that touches no message ${parts.idle.toFixed(2)} ms`,
  );
  console.log(`earlier answers' DOM changes while streaming: memoised ${memoised.earlierMutations}, naive ${naiveRun.earlierMutations}`);
}

const pct = (xs: number[], p: number) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length === 0 ? NaN : s[Math.min(s.length - 1, Math.floor(s.length * p))];
};
const bars = result.chrome;
console.log("");
console.log(
  `with a usage event after every frame's text, ${(bars.chars / 1000).toFixed(0)} KB streamed twice each way ` +
    `(frame = the text's render + the usage event's render, each with layout):`,
);
console.log("                          │ frame median    p90    max │ usage event median    p90 │ thread redraws by usage / by text");
console.log("──────────────────────────┼─────────────────────────────┼───────────────────────────┼──────────────────────────────────");
for (const [label, r] of [
  ["thread alone", bars.without],
  ["thread + status bar + panel", bars.with],
] as const) {
  console.log(
    `${label.padStart(25)} │ ${fmt(median(r.frames))} ${fmt(pct(r.frames, 0.9))} ${fmt(Math.max(...r.frames))} │ ` +
      `${fmt(median(r.usage))}        ${fmt(pct(r.usage, 0.9))} │ ${String(r.threadCommitsOnUsage).padStart(6)} / ${r.threadCommitsOnText}`,
  );
}
console.log(
  `the bar and the panel add ${(median(bars.with.frames) - median(bars.without.frames)).toFixed(2)} ms to the median frame ` +
    `(${(median(bars.with.usage) - median(bars.without.usage)).toFixed(2)} ms of it in the usage event's render)`,
);
