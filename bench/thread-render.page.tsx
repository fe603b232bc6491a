// The thread-render bench page: the real thread with three finished turns,
// then the stand-in agent's 200 KB answer streamed into a fourth, one batch
// of 170 characters per display frame. Each frame is timed from the state
// change to a laid-out DOM (React render and commit, then layout). Results are
// posted back to the runner that served the page.
import { flushSync } from "react-dom";
import { createRoot } from "react-dom/client";
import { defaultAnswer, longAnswer } from "../agent-sim/src/replies.ts";
import "../src/appearance/index.css";
import { createInitialState } from "../src/state/initial-state.ts";
import { reduce } from "../src/state/reduce.ts";
import type { ChatMessage, State } from "../src/state/types.ts";
import { Thread, type ThreadOps } from "../src/ui/thread/thread.tsx";

// 200 KB in 20 seconds at 60 frames per second, as the root hands it over: one batch per frame.
const CHUNK = Number(new URLSearchParams(location.search).get("chunk") ?? 170);
const TURN = 4;
const NAIVE_SAMPLES = 20;

const noop = () => {};
const ops: ThreadOps = {
  send: noop,
  editMessage: noop,
  dismissError: noop,
  dismissPlan: noop,
  answerConfirm: noop,
  answerPathAccess: noop,
  answerChoice: noop,
  answerPlan: noop,
  answerCheckpoint: noop,
  answerRevision: noop,
  retryInterrupted: noop,
};

function startState(): State {
  const messages: ChatMessage[] = [];
  for (let turn = 1; turn < TURN; turn++) {
    const q = `question ${turn} about src/app.ts:${turn}`;
    messages.push({ kind: "user", text: q, clientId: `c-${turn}`, turn });
    messages.push({ kind: "assistant", turn, pending: false, segments: [{ kind: "text", text: defaultAnswer(q) }] });
  }
  messages.push({ kind: "user", text: "long", clientId: `c-${TURN}`, turn: TURN });
  messages.push({ kind: "assistant", turn: TURN, pending: true, segments: [] });
  return { ...createInitialState(), ready: true, busy: true, messages };
}

const rootEl = document.getElementById("root")!;
const frame = () => new Promise<void>((resolve) => requestAnimationFrame(() => resolve()));

/** Milliseconds of React render and commit, and of the layout after it. */
function timedRender(root: ReturnType<typeof createRoot>, state: State): { react: number; layout: number } {
  const t0 = performance.now();
  flushSync(() => root.render(<Thread state={state} active workspaceDir="/w/bench" slashCommands={[]} ops={ops} />));
  const t1 = performance.now();
  void rootEl.scrollHeight;
  return { react: t1 - t0, layout: performance.now() - t1 };
}

interface Sample {
  chars: number;
  ms: number;
  react: number;
}

async function stream(naive: boolean, lengths: number[] | null): Promise<{ samples: Sample[]; earlierMutations: number }> {
  window.__naiveMarkdown = naive;
  const root = createRoot(rootEl);
  const answer = longAnswer();
  let state = startState();
  timedRender(root, state);
  await frame();

  // Anything that touches the earlier answers' DOM while the last one streams.
  let earlierMutations = 0;
  const earlier = Array.from(document.querySelectorAll('[data-kind="assistant"]')).slice(0, TURN - 1);
  const observer = new MutationObserver((records) => (earlierMutations += records.length));
  for (const el of earlier) observer.observe(el, { subtree: true, childList: true, characterData: true, attributes: true });

  const samples: Sample[] = [];
  const push = (text: string) => reduce(state, { t: "batch_delta", items: [{ turn: TURN, channel: "content", text }] });
  if (lengths === null) {
    for (let at = 0; at < answer.length; at += CHUNK) {
      state = push(answer.slice(at, at + CHUNK));
      const t = timedRender(root, state);
      samples.push({ chars: Math.min(at + CHUNK, answer.length), ms: t.react + t.layout, react: t.react });
      await frame();
    }
  } else {
    // The naive render costs up to a second a frame: sample it at a few lengths,
    // each as one frame's step from the text one chunk shorter.
    let at = 0;
    for (const target of lengths) {
      state = push(answer.slice(at, target - CHUNK));
      timedRender(root, state);
      state = push(answer.slice(target - CHUNK, target));
      const t = timedRender(root, state);
      samples.push({ chars: target, ms: t.react + t.layout, react: t.react });
      at = target;
      await frame();
    }
  }
  observer.disconnect();
  root.unmount();
  return { samples, earlierMutations };
}

/**
 * Where a frame's time goes, measured side by side in the same frames (so the
 * machine's load weighs on both alike): the thread streaming the answer, and
 * the Markdown renderer alone rendering the same text in a second root. Also
 * the thread redrawing for a state change that touches no message.
 */
async function split(): Promise<{ thread: number; markdownOnly: number; idle: number }> {
  const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
  const answer = longAnswer();
  const { Markdown } = await import("./thread-render.markdown.tsx");
  const side = document.createElement("div");
  document.body.append(side);
  const root = createRoot(rootEl);
  const md = createRoot(side);
  let state = startState();
  timedRender(root, state);
  const thread: number[] = [];
  const markdown: number[] = [];
  for (let at = 0; at < answer.length; at += CHUNK) {
    state = reduce(state, { t: "batch_delta", items: [{ turn: TURN, channel: "content", text: answer.slice(at, at + CHUNK) }] });
    thread.push(timedRender(root, state).react);
    const t0 = performance.now();
    flushSync(() => md.render(<Markdown text={answer.slice(0, at + CHUNK)} />));
    markdown.push(performance.now() - t0);
    await frame();
  }
  const idle: number[] = [];
  for (let i = 0; i < 60; i++) {
    state = { ...state, usage: { ...state.usage, totalCostUsd: i } };
    idle.push(timedRender(root, state).react);
    await frame();
  }
  root.unmount();
  md.unmount();
  side.remove();
  return { thread: median(thread), markdownOnly: median(markdown), idle: median(idle) };
}

async function run() {
  const total = longAnswer().length;
  const lengths = Array.from({ length: NAIVE_SAMPLES }, (_, i) => Math.round(((i + 1) * total) / NAIVE_SAMPLES));
  // Warm up the engine on the memoised path before measuring.
  await stream(false, lengths.slice(0, 4));
  const memoised = await stream(false, null);
  const naive = await stream(true, lengths);
  window.__naiveMarkdown = false;
  const parts = await split();
  await fetch("/result", { method: "POST", body: JSON.stringify({ total, memoised, naive, parts, userAgent: navigator.userAgent }) });
}

run().catch((e) => fetch("/result", { method: "POST", body: JSON.stringify({ error: String(e?.stack ?? e) }) }));
