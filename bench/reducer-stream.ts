// Streaming cost of the conversation reducer.
//
//   npx vite-node bench/reducer-stream.ts
//
// A 200 KB answer arrives as 20,000 deltas of 10 characters, spread over a
// 20-second stream and delivered the way the root delivers them: one
// `batch_delta` per display frame at 60 frames per second (about 17 deltas a
// frame). The conversation already holds 40 earlier messages. Printed: the
// median and worst cost per frame, and the median of the first and last tenth
// of frames, which must stay level however long the answer grows. A second
// run drives the same stream through the root's routing (event parsing,
// per-tab batching, the frame flush into the tab's store).

import { RootController } from "../src/root/controller";
import { createTabStore } from "../src/root/tab-store";
import { installRpcTestHost, ManualFrames, settle } from "../src/test-support/rpc-host";
import { createInitialState } from "../src/state/initial-state";
import { reduce } from "../src/state/reduce";
import type { ChatMessage, DeltaBatchItem, State } from "../src/state/types";

const ANSWER_CHARS = 200_000;
const DELTAS = 20_000;
const STREAM_SECONDS = 20;
const FRAMES = STREAM_SECONDS * 60;
const TURN = 21;

function history(): ChatMessage[] {
  const messages: ChatMessage[] = [];
  for (let turn = 1; turn < TURN; turn++) {
    messages.push({ kind: "user", text: `question ${turn}`, clientId: `c-${turn}`, turn });
    messages.push({
      kind: "assistant",
      turn,
      pending: false,
      segments: [
        { kind: "reasoning", text: "thinking ".repeat(40) },
        { kind: "tool", callId: `call-${turn}`, name: "read_file", args: '{"path":"a.ts"}', startedAt: 0, result: "x", ok: true },
        { kind: "text", text: "answer ".repeat(300) },
      ],
    });
  }
  return messages;
}

function startState(): State {
  const messages = history();
  messages.push({ kind: "user", text: "write it all", clientId: "c-last", turn: TURN });
  messages.push({ kind: "assistant", turn: TURN, pending: true, segments: [] });
  return { ...createInitialState(), ready: true, busy: true, messages };
}

/** The deltas of each frame: 20,000 pieces of 10 characters over 1,200 frames. */
function frameBatches(): DeltaBatchItem[][] {
  const piece = "0123456789".repeat(ANSWER_CHARS / DELTAS / 10);
  const batches: DeltaBatchItem[][] = [];
  let sent = 0;
  for (let f = 0; f < FRAMES; f++) {
    const upTo = Math.round(((f + 1) * DELTAS) / FRAMES);
    const batch: DeltaBatchItem[] = [];
    for (; sent < upTo; sent++) batch.push({ turn: TURN, channel: "content", text: piece });
    batches.push(batch);
  }
  return batches;
}

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

function report(label: string, costsNs: number[], finalLength: number): void {
  const us = costsNs.map((ns) => ns / 1000);
  const tenth = Math.floor(us.length / 10);
  const fmt = (v: number) => `${v.toFixed(1)} µs`;
  console.log(`${label}`);
  console.log(`  frames: ${us.length}, answer length: ${finalLength.toLocaleString("en")} chars`);
  const p99 = [...us].sort((a, b) => a - b)[Math.floor(us.length * 0.99)];
  console.log(`  per frame: median ${fmt(median(us))}, 99th percentile ${fmt(p99)}, worst ${fmt(Math.max(...us))}`);
  console.log(`  median of first tenth ${fmt(median(us.slice(0, tenth)))}, last tenth ${fmt(median(us.slice(-tenth)))}`);
}

function answerLength(state: State): number {
  const last = state.messages[state.messages.length - 1];
  return last.kind === "assistant" && last.segments[0]?.kind === "text" ? last.segments[0].text.length : 0;
}

function runReducer(): { costs: number[]; length: number } {
  let state = startState();
  const costs: number[] = [];
  for (const items of frameBatches()) {
    const t0 = process.hrtime.bigint();
    state = reduce(state, { t: "batch_delta", items });
    costs.push(Number(process.hrtime.bigint() - t0));
  }
  return { costs, length: answerLength(state) };
}

async function runRoot(): Promise<{ costs: number[]; length: number }> {
  const host = installRpcTestHost();
  const frames = new ManualFrames();
  const root = new RootController(frames);
  root.start();
  await settle();
  host.emitEvent({ type: "$tab_opened", tabId: "t1" });
  const store = createTabStore(startState());
  root.registerDispatch("t1", store.dispatch);
  const costs: number[] = [];
  for (const items of frameBatches()) {
    const payloads = items.map((d) => ({ data: JSON.stringify({ type: "model.delta", tabId: "t1", ...d }) }));
    const t0 = process.hrtime.bigint();
    for (const payload of payloads) host.emit("rpc:event", payload);
    frames.step();
    costs.push(Number(process.hrtime.bigint() - t0));
  }
  root.stop();
  return { costs, length: answerLength(store.getState()) };
}

// The host bridge lives on `window`; Node has none, so the bench provides it.
(globalThis as { window?: unknown }).window ??= globalThis;

// A first pass warms the JIT so the first tenth measures the code, not the compiler.
runReducer();
await runRoot();
const reducer = runReducer();
const routed = await runRoot();
if (reducer.length !== ANSWER_CHARS || routed.length !== ANSWER_CHARS) {
  throw new Error(`answer incomplete: ${reducer.length} / ${routed.length}`);
}
console.log(`${DELTAS.toLocaleString("en")} deltas of ${ANSWER_CHARS / DELTAS} chars, ${FRAMES} frames at 60 per second\n`);
report("reduce(batch_delta) per frame", reducer.costs, reducer.length);
report("rpc:event parsing + routing + frame flush into the tab store per frame", routed.costs, routed.length);
