// The thread-render bench page: the real thread with three finished turns,
// then the stand-in agent's 200 KB answer streamed into a fourth, one batch
// of 170 characters per display frame. Each frame is timed from the state
// change to a laid-out DOM (React render and commit, then layout). Results are
// posted back to the runner that served the page.
import { Profiler, useMemo } from "react";
import { flushSync } from "react-dom";
import { createRoot } from "react-dom/client";
import { defaultAnswer, longAnswer } from "../agent-sim/src/replies.ts";
import "../src/appearance/index.css";
import { createInitialState } from "../src/state/initial-state.ts";
import { reduce } from "../src/state/reduce.ts";
import type { ChatMessage, SessionFile, State } from "../src/state/types.ts";
import type { IncomingEvent, JobInfo } from "../src/protocol.ts";
import { ContextPanel, contextPanelInputs } from "../src/ui/context/context-panel.tsx";
import { StatusBar, statusBarInputs, type StatusBarOps } from "../src/ui/status/status-bar.tsx";
import { Thread, useThreadState, type ThreadOps } from "../src/ui/thread/thread.tsx";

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
  closeFind: noop,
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

// --- the status bar and the context panel beside the streaming thread ----------

const noopStatusOps: StatusBarOps = {
  toggleJobs: noop,
  closeJobs: noop,
  stopJob: noop,
  stopAllJobs: noop,
  openWorkspacePopover: noop,
  openSettings: noop,
};
const panelOps = { readMemory: noop };

/** The tab's main row as the tab view lays it out: the thread, and with `chrome` the panel and the bar. */
function BenchTab({ state, chrome, onThreadCommit }: { state: State; chrome: boolean; onThreadCommit: () => void }) {
  const threadState = useThreadState(state);
  // The same element while the thread's inputs stay, so the profiler reports only real thread commits.
  const thread = useMemo(
    () => (
      <Profiler id="thread" onRender={onThreadCommit}>
        <Thread state={threadState} active workspaceDir="/w/bench" slashCommands={[]} ops={ops} />
      </Profiler>
    ),
    [threadState, onThreadCommit],
  );
  return (
    <div style={{ display: "grid", gridTemplateRows: "minmax(0, 1fr) auto", height: "100vh" }}>
      <div style={{ display: "flex", minHeight: 0 }}>
        <main style={{ flex: 1, display: "flex", flexDirection: "column", minWidth: 0, minHeight: 0 }}>
          {thread}
        </main>
        {/* Without them, empty boxes of their size: the thread is laid out at the same width either way. */}
        {chrome ? (
          <ContextPanel collapsed={false} {...contextPanelInputs(state)} ops={panelOps} />
        ) : (
          <div style={{ flex: "none", width: "var(--ctx-width, 300px)" }} />
        )}
      </div>
      {chrome ? (
        <StatusBar {...statusBarInputs(state)} jobsOpen={false} workspaceDir="/w/bench" ops={noopStatusOps} />
      ) : (
        <div style={{ height: 27 }} />
      )}
    </div>
  );
}

function chromeStartState(): State {
  const sessionFiles: SessionFile[] = Array.from({ length: 200 }, (_, i) => ({
    path: `src/module${i % 12}/part${i % 5}/file${i}.ts`,
    status: i % 3 === 0 ? "m" : "c",
  }));
  const jobs: JobInfo[] = Array.from({ length: 3 }, (_, i) => ({
    id: i + 1,
    command: `npm run task-${i}`,
    running: true,
    startedAt: Date.now(),
    exitCode: null,
    pid: 1000 + i,
    sessionLabel: "desktop-202501310945",
  }));
  return {
    ...startState(),
    sessionFiles,
    jobs,
    balance: { currency: "CNY", total: 42.5, isAvailable: true, infos: [] },
    usage: { ...startState().usage, reservedTokens: 18_000, liveLogTokens: 9000 },
  };
}

export interface ChromeRun {
  /** Per frame: the streamed text's render, the usage event's render, then the frame's layout. */
  frames: number[];
  /** The streamed text's React render and commit alone. */
  text: number[];
  /** The usage event's React render and commit alone. */
  usage: number[];
  /** The frame's layout alone. */
  layout: number[];
  /** Thread commits caused by usage events (they must stay 0). */
  threadCommitsOnUsage: number;
  /** Thread commits caused by streamed text. */
  threadCommitsOnText: number;
}

/**
 * Streams `chars` of the long answer with a usage event after every batch of
 * text (a context breakdown each frame, a model call's usage every 30th), as a
 * real agent reports them; with or without the bar and the panel.
 */
async function streamWithUsage(chrome: boolean, chars: number): Promise<ChromeRun> {
  const answer = longAnswer().slice(0, chars);
  const root = createRoot(rootEl);
  let commits = 0;
  const onThreadCommit = () => void commits++;
  let state = chromeStartState();
  const render = () => {
    const t0 = performance.now();
    flushSync(() => root.render(<BenchTab state={state} chrome={chrome} onThreadCommit={onThreadCommit} />));
    return performance.now() - t0;
  };
  const layout = () => {
    const t0 = performance.now();
    void rootEl.scrollHeight;
    return performance.now() - t0;
  };
  const incoming = (event: Record<string, unknown>) =>
    reduce(state, { t: "incoming", event: { tabId: "bench", ...event } as IncomingEvent });
  render();
  layout();
  await frame();
  const run: ChromeRun = { frames: [], text: [], usage: [], layout: [], threadCommitsOnUsage: 0, threadCommitsOnText: 0 };
  let n = 0;
  for (let at = 0; at < answer.length; at += CHUNK, n++) {
    state = reduce(state, { t: "batch_delta", items: [{ turn: TURN, channel: "content", text: answer.slice(at, at + CHUNK) }] });
    let before = commits;
    const text = render();
    run.threadCommitsOnText += commits - before;
    state =
      n % 30 === 29
        ? incoming({ type: "model.final", turn: TURN, usage: { prompt_tokens: 30_000 + n, prompt_cache_hit_tokens: 24_000, completion_tokens: n }, costUsd: 0.0004 })
        : incoming({ type: "$ctx_breakdown", reservedTokens: 18_000, logTokens: 9000 + n * 40 });
    before = commits;
    const usage = render();
    run.threadCommitsOnUsage += commits - before;
    // One layout per frame, as the page gets after both changes.
    const laidOut = layout();
    run.frames.push(text + usage + laidOut);
    run.text.push(text);
    run.usage.push(usage);
    run.layout.push(laidOut);
    await frame();
  }
  root.unmount();
  return run;
}

/**
 * Alternating without and with, four times each over the answer's first 30 KB,
 * so a change in the machine's load weighs on both alike.
 */
async function chromeComparison(): Promise<{ without: ChromeRun; with: ChromeRun; chars: number }> {
  const chars = Math.min(30_000, longAnswer().length);
  const merge = (a: ChromeRun, b: ChromeRun): ChromeRun => ({
    frames: [...a.frames, ...b.frames],
    text: [...a.text, ...b.text],
    usage: [...a.usage, ...b.usage],
    layout: [...a.layout, ...b.layout],
    threadCommitsOnUsage: a.threadCommitsOnUsage + b.threadCommitsOnUsage,
    threadCommitsOnText: a.threadCommitsOnText + b.threadCommitsOnText,
  });
  let without: ChromeRun | null = null;
  let withBars: ChromeRun | null = null;
  for (const chrome of [false, true, true, false, false, true, true, false]) {
    const run = await streamWithUsage(chrome, chars);
    if (chrome) withBars = withBars ? merge(withBars, run) : run;
    else without = without ? merge(without, run) : run;
  }
  return { without: without!, with: withBars!, chars };
}

async function run() {
  const total = longAnswer().length;
  if (new URLSearchParams(location.search).get("only") === "bars") {
    await stream(false, [10_000, 20_000]);
    const chrome = await chromeComparison();
    await fetch("/result", { method: "POST", body: JSON.stringify({ total, chrome, userAgent: navigator.userAgent }) });
    return;
  }
  const lengths = Array.from({ length: NAIVE_SAMPLES }, (_, i) => Math.round(((i + 1) * total) / NAIVE_SAMPLES));
  // Warm up the engine on the memoised path before measuring.
  await stream(false, lengths.slice(0, 4));
  const memoised = await stream(false, null);
  const naive = await stream(true, lengths);
  window.__naiveMarkdown = false;
  const parts = await split();
  const chrome = await chromeComparison();
  await fetch("/result", { method: "POST", body: JSON.stringify({ total, memoised, naive, parts, chrome, userAgent: navigator.userAgent }) });
}

run().catch((e) => fetch("/result", { method: "POST", body: JSON.stringify({ error: String(e?.stack ?? e) }) }));
