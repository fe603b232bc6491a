// Per-frame rendering cost of the thread while the stand-in agent's 200 KB
// answer streams in, in headless Chromium.
//
//   npx vite-node bench/thread-render.ts
//   CHUNK=20000 npx vite-node bench/thread-render.ts   (characters per frame: a stream
//                                                    faster than the page can draw)
//
// A bench page (bench/thread-render.html) holds the real thread with three
// finished turns and streams longAnswer() into a fourth, 170 characters per
// display frame (200 KB in 20 s at 60 fps, one batch per frame as the root
// delivers deltas). Each frame is timed from the state
// change to a laid-out DOM: React render, commit, layout. Printed, per 10 KB
// of answer: the memoised renderer (finished Markdown blocks kept, only the
// open block re-read) and a naive render that parses the whole text each
// frame, plus how often the earlier answers' DOM changed meanwhile (it must
// stay 0). Needs /usr/bin/chromium (Debian package "chromium").

import { cpus, loadavg } from "node:os";
import { join } from "node:path";
import { median, repo, runBenchPage } from "./chromium-page";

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
interface Result {
  total: number;
  memoised: Run;
  naive: Run;
  parts: { thread: number; markdownOnly: number; idle: number };
  userAgent: string;
}

const result = await runBenchPage<Result>({
  html: "bench/thread-render.html",
  query: `chunk=${process.env.CHUNK ?? 170}`,
  // The thread's cards import "../../markdown/markdown"; the bench page can switch it to a naive render.
  alias: [{ find: /^\.\.\/\.\.\/markdown\/markdown$/, replacement: join(repo, "bench/thread-render.markdown.tsx") }],
});

const fmt = (ms: number) => (Number.isNaN(ms) ? "—" : ms.toFixed(2)).padStart(7);

const load = loadavg()[0];
console.log(`thread render per frame, ${(result.total / 1000).toFixed(0)} KB answer streamed in ${result.memoised.samples.length} frames of ${process.env.CHUNK ?? 170} characters`);
console.log(`browser: ${result.userAgent}`);
console.log(`machine: ${cpus().length} cores, load average ${load.toFixed(1)} (figures grow with the load)`);
console.log("");
console.log("           │ memoised (ms per frame)            │ naive whole-text");
console.log("    answer │  median    max  react median        │   (ms per frame)");
console.log("───────────┼────────────────────────────────────┼─────────────────");
const bucket = 10_000;
for (let upTo = bucket; upTo < result.total + bucket; upTo += bucket) {
  const inBucket = result.memoised.samples.filter((s) => s.chars > upTo - bucket && s.chars <= upTo);
  if (inBucket.length === 0) continue;
  const naive = result.naive.samples.filter((s) => s.chars > upTo - bucket && s.chars <= upTo).map((s) => s.ms);
  const label = `${(Math.min(upTo, result.total) / 1000).toFixed(0)} KB`.padStart(10);
  const ms = inBucket.map((s) => s.ms);
  console.log(
    `${label} │ ${fmt(median(ms))} ${fmt(Math.max(...ms))} ${fmt(median(inBucket.map((s) => s.react)))}          │ ${fmt(naive.length ? Math.max(...naive) : NaN)}`,
  );
}
const all = result.memoised.samples.map((s) => s.ms);
const over = all.filter((ms) => ms > FRAME_MS).length;
const tenth = Math.max(1, Math.floor(all.length / 10));
console.log("");
console.log(
  `memoised: median ${median(all).toFixed(2)} ms (first tenth ${median(all.slice(0, tenth)).toFixed(2)}, last tenth ${median(all.slice(-tenth)).toFixed(2)}), ` +
    `max ${Math.max(...all).toFixed(2)} ms, ${over} of ${all.length} frames over ${FRAME_MS.toFixed(1)} ms`,
);
const naiveAll = result.naive.samples.map((s) => s.ms);
console.log(`naive: at ${(result.naive.samples.at(-1)!.chars / 1000).toFixed(0)} KB ${naiveAll.at(-1)!.toFixed(2)} ms per frame`);
console.log(
  `side by side in the same frames (medians, React only): thread ${result.parts.thread.toFixed(2)} ms, ` +
    `the Markdown renderer alone on the same text ${result.parts.markdownOnly.toFixed(2)} ms; ` +
    `the thread redrawn for a change that touches no message ${result.parts.idle.toFixed(2)} ms`,
);
console.log(`earlier answers' DOM changes while streaming: memoised ${result.memoised.earlierMutations}, naive ${result.naive.earlierMutations}`);
