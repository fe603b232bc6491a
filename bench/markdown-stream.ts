// Rendering cost of a streaming Markdown answer, per display frame.
//
//   npx vite-node bench/markdown-stream.ts
//   NODE_ENV=production npx vite-node bench/markdown-stream.ts   (React's production build)
//   ANSWER_CHARS=20000 npx vite-node bench/markdown-stream.ts    (a shorter answer, a quick look)
//
// A rich 200 KB answer (headings, paragraphs with file paths and inline
// math, loose lists, tables, fenced code, display math, quotes) arrives the
// way the root delivers it: one text update per display frame, 20 seconds at
// 60 frames per second, so about 170 characters a frame. Each frame is
// rendered with react-dom into a happy-dom document and committed
// synchronously.
//
// Printed: for each answer length, the cost of one frame with the block
// renderer (`Markdown`: closed blocks kept, only the open block re-read) and
// with a naive whole-text render of the same pipeline. The block renderer is
// driven through the whole stream; the naive render, which grows to a
// second or more per frame, is sampled at the listed lengths only.

import { Window } from "happy-dom";

const win = new Window({ url: "http://localhost/" });
// The app's page is in standards mode; happy-dom does not say so, and KaTeX
// would warn about quirks mode.
Object.defineProperty(win.document, "compatMode", { value: "CSS1Compat" });
Object.assign(globalThis, {
  window: win,
  document: win.document,
  navigator: win.navigator,
  HTMLElement: win.HTMLElement,
  HTMLIFrameElement: win.HTMLIFrameElement,
  Node: win.Node,
  Element: win.Element,
  MutationObserver: win.MutationObserver,
  getComputedStyle: win.getComputedStyle.bind(win),
  IS_REACT_ACT_ENVIRONMENT: false,
});

const { createElement } = await import("react");
const { createRoot } = await import("react-dom/client");
const { flushSync } = await import("react-dom");
const { Markdown } = await import("../src/markdown/markdown");
const { MarkdownBlock } = await import("../src/markdown/block");
const { normalizeMathDelimiters } = await import("../src/markdown/math-delimiters");

const ANSWER_CHARS = Number(process.env.ANSWER_CHARS ?? 200_000);
const FRAMES = Math.round((20 * 60 * ANSWER_CHARS) / 200_000);
const SAMPLES_KB = [1, 10, 25, 50, 100, 150, 200].filter((kb) => kb * 1000 <= ANSWER_CHARS);

function section(i: number): string {
  return `## Step ${i}: refactor the module

We change \`src/module${i}.ts:${i + 10}\` and **keep** the public API. The cost grows as $O(n \\log n)$ for ${i} items,
see [the guide](https://example.com/guide/${i}) and src/lib/util${i}.ts for details.

- first point about item ${i}
- second point with \`inline code\` and *emphasis*

- a loose item after a blank line
  with a continuation line

| name | value | note |
|------|------:|------|
| alpha${i} | ${i * 3} | ok |
| beta${i} | ${i * 7} | see b${i}.py |

\`\`\`ts
export function compute${i}(items: number[]): number {
  let total = 0;

  for (const x of items) total += x * ${i};
  return total;
}
\`\`\`

\\[
\\sum_{k=1}^{${i}} k^2 = \\frac{${i}(${i}+1)(2\\cdot ${i}+1)}{6}
\\]

> Note ${i}: the change is backwards compatible.

`;
}

function answer(): string {
  let text = "";
  for (let i = 1; text.length < ANSWER_CHARS; i++) text += section(i);
  return text.slice(0, ANSWER_CHARS);
}

function time(fn: () => void): number {
  const start = performance.now();
  fn();
  return performance.now() - start;
}

const text = answer();
const step = Math.ceil(text.length / FRAMES);

// Warm-up, so the first figures measure rendering rather than compilation.
const warmRoot = createRoot(document.createElement("div") as unknown as Element);
for (let end = step; end < 20_000; end += step) {
  const prefix = text.slice(0, end);
  flushSync(() => warmRoot.render(createElement(Markdown, { text: prefix })));
}
warmRoot.unmount();

// The block renderer, frame by frame over the whole stream.
const blockRoot = createRoot(document.createElement("div") as unknown as Element);
const blockCost: Array<{ length: number; ms: number }> = [];
for (let end = step; end < text.length + step; end += step) {
  const prefix = text.slice(0, end);
  blockCost.push({ length: prefix.length, ms: time(() => flushSync(() => blockRoot.render(createElement(Markdown, { text: prefix })))) });
}
blockRoot.unmount();

// The naive renderer: the whole text through the same pipeline on every
// frame, warmed up with the previous frame so only one frame's growth is new.
const naiveRoot = createRoot(document.createElement("div") as unknown as Element);
const naiveCost = new Map<number, number>();
for (const kb of SAMPLES_KB) {
  const end = Math.min(kb * 1000, text.length);
  flushSync(() => naiveRoot.render(createElement(MarkdownBlock, { source: normalizeMathDelimiters(text.slice(0, end - step)) })));
  naiveCost.set(kb, time(() => flushSync(() => naiveRoot.render(createElement(MarkdownBlock, { source: normalizeMathDelimiters(text.slice(0, end)) })))));
}
naiveRoot.unmount();

function stats(values: number[]) {
  const sorted = [...values].sort((a, b) => a - b);
  const at = (q: number) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  return { median: at(0.5), p95: at(0.95), max: sorted[sorted.length - 1] };
}

const pad = (s: string, n: number) => s.padStart(n);
console.log(`answer ${text.length} chars, ${blockCost.length} frames of ~${step} chars, React ${process.env.NODE_ENV === "production" ? "production" : "development"} build`);
console.log("");
console.log(`${pad("length", 8)} | ${pad("blocks: median ms", 18)} | ${pad("p95 ms", 8)} | ${pad("max ms", 8)} | ${pad("naive ms", 9)}`);
console.log(`${"-".repeat(8)}-+-${"-".repeat(18)}-+-${"-".repeat(8)}-+-${"-".repeat(8)}-+-${"-".repeat(9)}`);
let from = 0;
for (const kb of SAMPLES_KB) {
  const window = blockCost.filter((c) => c.length > from * 1000 && c.length <= kb * 1000).map((c) => c.ms);
  const s = stats(window);
  console.log(
    `${pad(`${kb} KB`, 8)} | ${pad(s.median.toFixed(2), 18)} | ${pad(s.p95.toFixed(2), 8)} | ${pad(s.max.toFixed(2), 8)} | ${pad(naiveCost.get(kb)!.toFixed(1), 9)}`,
  );
  from = kb;
}
const all = stats(blockCost.map((c) => c.ms));
console.log("");
console.log(`blocks over the whole stream: median ${all.median.toFixed(2)} ms, p95 ${all.p95.toFixed(2)} ms, max ${all.max.toFixed(2)} ms per frame`);
console.log(`total render time over the stream: ${blockCost.reduce((a, c) => a + c.ms, 0).toFixed(0)} ms for ${blockCost.length} frames`);
await win.happyDOM.close();
