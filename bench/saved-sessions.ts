// Saved sessions in headless Chromium, side by side in one run: the sidebar
// filtering 5,000 sessions per keystroke, and the thread opening a saved
// session of 2,000 messages (time to the first painted frame and to a thread
// that has stopped changing).
//
//   npx vite-node bench/saved-sessions.ts
//   SESSIONS=20000 MESSAGES=4000 npx vite-node bench/saved-sessions.ts
//
// A keystroke is timed from its input event to a laid-out list (React render,
// commit, layout) and to the next painted frame. An opening is timed from the
// `$session_loaded` event entering the reducer. Needs /usr/bin/chromium.
import { cpus, loadavg } from "node:os";
import { median, runBenchPage } from "./chromium-page";

interface Keystroke {
  query: string;
  shown: number;
  ms: number;
  paintMs: number;
}
interface Opening {
  reduceMs: number;
  renderMs: number;
  layoutMs: number;
  firstPaintMs: number;
  settledMs: number;
  longestFrameMs: number;
  items: number;
}
interface Result {
  sessions: number;
  messages: number;
  filter: { mountMs: number; keystrokes: Keystroke[] };
  openings: Opening[];
  userAgent: string;
}

const FRAME_MS = 1000 / 60;
const result = await runBenchPage<Result>({
  html: "bench/saved-sessions.html",
  query: `sessions=${process.env.SESSIONS ?? 5000}&messages=${process.env.MESSAGES ?? 2000}&openings=${process.env.OPENINGS ?? 5}`,
});

const f = (ms: number) => ms.toFixed(2).padStart(8);
const keys = result.filter.keystrokes;
const ks = keys.map((k) => k.ms);
const paints = keys.map((k) => k.paintMs);
console.log(`saved sessions, headless Chromium: ${result.userAgent}`);
console.log(`machine: ${cpus().length} cores, load average ${loadavg()[0].toFixed(1)} (figures grow with the load)`);
console.log("");
console.log(`filtering ${result.sessions} sessions, ${keys.length} keystrokes (sidebar first drawn in ${result.filter.mountMs.toFixed(1)} ms)`);
console.log("  query                 shown │ to laid out │ to painted");
for (const k of keys) console.log(`  ${JSON.stringify(k.query).padEnd(20)} ${String(k.shown).padStart(6)} │ ${f(k.ms)} ms │ ${f(k.paintMs)} ms`);
console.log(
  `  per keystroke: median ${median(ks).toFixed(2)} ms, max ${Math.max(...ks).toFixed(2)} ms to laid out ` +
    `(${ks.filter((ms) => ms > FRAME_MS).length} of ${ks.length} over ${FRAME_MS.toFixed(1)} ms); ` +
    `median ${median(paints).toFixed(1)} ms to painted`,
);
console.log("");
const o = result.openings;
console.log(`opening a saved session of ${result.messages} messages, ${o.length} times`);
console.log("  reducer   render   layout │ first paint │  settled │ longest frame │ items drawn");
for (const r of o)
  console.log(
    `  ${f(r.reduceMs)} ${f(r.renderMs)} ${f(r.layoutMs)} │ ${f(r.firstPaintMs)} ms │ ${f(r.settledMs)} │ ${f(r.longestFrameMs)} ms │ ${r.items}`,
  );
console.log(
  `  median: first paint ${median(o.map((r) => r.firstPaintMs)).toFixed(0)} ms, settled ${median(o.map((r) => r.settledMs)).toFixed(0)} ms`,
);
