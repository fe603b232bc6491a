// Display frames of the real window while a long answer streams, beside the
// floor of appending the same finished blocks with no renderer at all.
//
//   scripts/with-display.sh npx vite-node bench/stream-frames.ts
//
// The real binary under Xvfb (software rendering) with the stand-in agent's
// "long" answer (about 200 KB of Markdown in sections: headings, paragraphs,
// lists, inline code, TypeScript blocks), at about 20 KB/s and 100 KB/s. The
// agent sends it in 600-character deltas with a pause between them
// (VELDRANE_SIM_TOKEN_PAUSE_MS). A requestAnimationFrame probe in the page
// records every frame; printed per run: frame intervals (median, p95, max),
// intervals over 50 ms, and how long after the agent's last delta reached the
// page its last block was on screen. The floor appends finished blocks into
// the same thread at the same pace, as much text as the answer: copies of the
// blocks in the document when the answer ended (a long answer is drawn a
// window of pages at a time, so that is a window of it).
//
// Environment: RATES (KB/s, comma-separated; default "20,100"), VELDRANE_RENDERING
// (default: the path a person on this machine gets, see user-rendering.ts),
// STALLS=1 (also print every streamed frame over 50 ms with the answer as the
// frames before and after it found it: windowed or not, pages, blocks and
// characters in the document, still pending or not).
import { longAnswer } from "../agent-sim/src/replies.ts";
import { inPage, type App } from "../e2e/support";
import { userRendering } from "./user-rendering";
import { launchOnWorkspace, send, VISIBLE_TAB } from "../e2e/thread-driver";

const CHUNK = 600;
const RATES = (process.env.RATES ?? "20,100").split(",").map(Number);
const STALLS = process.env.STALLS === "1";
const answer = longAnswer();
const sections = answer.match(/^## Section \d+$/gm)?.length ?? 0;
// The last section's code line: on screen means the answer is all drawn.
const lastCode = `const section${sections} =`;
// The answer's last characters as they appear in the agent's line (a delta cut inside them would be missed: rare).
const lastText = JSON.stringify(answer.trimEnd().slice(-8)).slice(1, -1);

interface FrameFigures {
  frames: number;
  median: number;
  p95: number;
  max: number;
  stalls: number;
  /** From the last delta's arrival to the last block on screen (ms). */
  behind: number;
}

const quantile = (sorted: number[], q: number) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))] ?? 0;

function figures(intervals: number[], behind: number): FrameFigures {
  const sorted = [...intervals].sort((a, b) => a - b);
  return {
    frames: intervals.length,
    median: quantile(sorted, 0.5),
    p95: quantile(sorted, 0.95),
    max: sorted[sorted.length - 1] ?? 0,
    stalls: intervals.filter((i) => i > 50).length,
    behind,
  };
}

function print(label: string, f: FrameFigures): void {
  const ms = (n: number) => `${Math.round(n)}`.padStart(5);
  console.log(
    `${label.padEnd(28)} frames ${String(f.frames).padStart(5)}   median ${ms(f.median)} ms   p95 ${ms(f.p95)} ms   max ${ms(f.max)} ms   ` +
      `over 50 ms ${String(f.stalls).padStart(4)}   last block on screen ${ms(f.behind)} ms after the last delta`,
  );
}

/** Streams the long answer once and measures the frames until its last block is on screen. */
async function streamed(app: App): Promise<FrameFigures> {
  await inPage(
    app.driver,
    `async (lastText, lastCode, tab, stalls) => {
       const probe = (window.__frames = { times: [], answer: [], lastDelta: 0, done: 0 });
       probe.unlisten = await window.__veldrane.listen("rpc:event", (payload) => {
         if (payload && typeof payload.data === "string" && payload.data.includes(lastText)) probe.lastDelta = performance.now();
       });
       const root = document.querySelector(tab);
       const onFrame = (t) => {
         probe.times.push(t);
         // Only when asked for: reading the answer every frame is work inside the frames measured.
         const mds = stalls ? root.querySelectorAll(".md") : [];
         const md = mds[mds.length - 1];
         if (stalls) probe.answer.push(md ? {
           windowed: md.hasAttribute("data-windowed"),
           pages: md.querySelectorAll(":scope > .md-page").length,
           blocks: md.querySelectorAll(":scope > .md-page > *, :scope > :not(.md-page)").length,
           chars: md.textContent.length,
           pending: !!md.closest('[data-pending="true"]'),
         } : null);
         const pres = root.querySelectorAll(".md pre");
         const last = pres[pres.length - 1];
         if (probe.lastDelta && last && last.textContent.includes(lastCode)) {
           probe.done = performance.now();
           // The answer's blocks as drawn, for the floor: once finished it is drawn
           // a window of pages at a time, so they are taken now, while all are in.
           const answers = root.querySelectorAll(".md");
           const md = answers[answers.length - 1];
           window.__answerBlocks = [...md.children].flatMap((c) => (c.classList.contains("md-page") ? [...c.children] : [c])).map((b) => b.cloneNode(true));
           probe.unlisten();
           return;
         }
         requestAnimationFrame(onFrame);
       };
       requestAnimationFrame(onFrame);
     }`,
    lastText,
    lastCode,
    VISIBLE_TAB,
    STALLS,
  );
  await send(app, "long");
  const result = await waitForProbe(app);
  if (STALLS) {
    const answer = await inPage<unknown[]>(app.driver, `() => window.__frames.answer`);
    result.intervals.forEach((interval, i) => {
      if (interval > 50) console.log(`  frame ${i + 1}: ${Math.round(interval)} ms   ${JSON.stringify(answer[i])} -> ${JSON.stringify(answer[i + 1])}`);
    });
  }
  return figures(result.intervals, result.done - result.lastDelta);
}

/** Appends the drawn answer's blocks again, copied, at `charsPerSecond`, and measures the frames. */
async function floor(app: App, charsPerSecond: number): Promise<FrameFigures> {
  await inPage(
    app.driver,
    `async (tab, charsPerSecond, answerLength) => {
       const root = document.querySelector(tab);
       const answers = root.querySelectorAll(".md");
       // The blocks in the document when the answer ended (a window of it), copied
       // over and over until they hold as much text as the answer.
       const drawn = window.__answerBlocks;
       const blocks = [];
       for (let i = 0, chars = 0; chars < answerLength && drawn.length > 0; i++) {
         const block = drawn[i % drawn.length].cloneNode(true);
         chars += block.textContent.length;
         blocks.push(block);
       }
       const column = root.querySelector(".thread-column") ?? answers[answers.length - 1].parentElement;
       const host = document.createElement("div");
       host.className = "md";
       column.appendChild(host);
       const probe = (window.__frames = { times: [], lastDelta: 0, done: 0 });
       let i = 0;
       const start = performance.now();
       let sent = 0;
       const step = () => {
         // Blocks due by now at the given pace, like deltas arriving.
         const due = ((performance.now() - start) / 1000) * charsPerSecond;
         while (i < blocks.length && sent <= due) {
           sent += blocks[i].textContent.length;
           host.appendChild(blocks[i++]);
         }
         if (i < blocks.length) setTimeout(step, 30);
         else probe.lastDelta = performance.now();
       };
       step();
       const onFrame = (t) => {
         probe.times.push(t);
         if (probe.lastDelta) {
           probe.done = performance.now();
           return;
         }
         requestAnimationFrame(onFrame);
       };
       requestAnimationFrame(onFrame);
     }`,
    VISIBLE_TAB,
    charsPerSecond,
    answer.length,
  );
  const result = await waitForProbe(app);
  return figures(result.intervals, result.done - result.lastDelta);
}

async function waitForProbe(app: App): Promise<{ intervals: number[]; lastDelta: number; done: number }> {
  for (;;) {
    const state = await inPage<{ done: number; lastDelta: number; intervals: number[] } | null>(
      app.driver,
      `() => {
         const p = window.__frames;
         if (!p.done) return null;
         const intervals = [];
         for (let i = 1; i < p.times.length; i++) intervals.push(p.times[i] - p.times[i - 1]);
         return { done: p.done, lastDelta: p.lastDelta, intervals };
       }`,
    );
    if (state) return state;
    await new Promise((r) => setTimeout(r, 500));
  }
}

console.log(`long answer: ${(answer.length / 1000).toFixed(0)} KB, ${sections} sections, deltas of ${CHUNK} characters`);
for (const rate of RATES) {
  const pauseMs = Math.max(1, Math.round((CHUNK / (rate * 1000)) * 1000));
  const { app } = await launchOnWorkspace({ VELDRANE_SIM_FAST: "0", VELDRANE_RENDERING: userRendering(), VELDRANE_SIM_TOKEN_PAUSE_MS: String(pauseMs) });
  try {
    await new Promise((r) => setTimeout(r, 2000));
    print(`${rate} KB/s streamed`, await streamed(app));
    const copied = await inPage<[number, number]>(app.driver, `() => [window.__answerBlocks.length, window.__answerBlocks.reduce((n, b) => n + b.textContent.length, 0)]`);
    console.log(`  (the floor appends copies of the ${copied[0]} blocks drawn at the end, ${(copied[1] / 1000).toFixed(0)} KB of text, up to the answer's length)`);
    print(`${rate} KB/s floor (no renderer)`, await floor(app, rate * 1000));
  } finally {
    await app.close();
  }
}
