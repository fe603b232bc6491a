// The saved-sessions bench page: the real sidebar filtering 5,000 sessions
// keystroke by keystroke, and the real thread opening a saved session of
// 2,000 messages through the real reducer. Figures are posted back to the
// runner that served the page.
import { flushSync } from "react-dom";
import { createRoot } from "react-dom/client";
import "../src/appearance/index.css";
import { setLang } from "../src/i18n/index.ts";
import type { IncomingEvent } from "../src/protocol.ts";
import { createInitialState } from "../src/state/initial-state.ts";
import { reduce } from "../src/state/reduce.ts";
import type { State } from "../src/state/types.ts";
import { Sidebar, type SidebarOps } from "../src/ui/sidebar/sidebar.tsx";
import { filterSessions, listSessions } from "../src/ui/sidebar/session-filter.ts";
import { JumpBar } from "../src/ui/thread/jump-bar.tsx";
import { Thread, type ThreadOps } from "../src/ui/thread/thread.tsx";
import { longConversation, manySessions } from "./saved-sessions.data.ts";

const params = new URLSearchParams(location.search);
const SESSIONS = Number(params.get("sessions") ?? 5000);
const MESSAGES = Number(params.get("messages") ?? 2000);
const OPENINGS = Number(params.get("openings") ?? 5);
/** Typed one key at a time; "\b" is a Backspace. */
const KEYS = "fix the\b\b\b\b\b\b\bsession 02-2\b\b\b\bREADME";

const noop = () => {};
const sidebarOps: SidebarOps = {
  newChat: noop,
  loadSession: noop,
  renameSession: noop,
  deleteSession: noop,
  scanImportSources: noop,
  importAll: noop,
  importSession: noop,
  browseSessionFile: async () => null,
  openWorkspacePopover: noop,
  openPalette: noop,
  openSettings: noop,
  openAbout: noop,
};
const threadOps: ThreadOps = {
  send: noop,
  editMessage: noop,
  dismissError: noop,
  dismissPlan: noop,
  answerConfirm: noop,
  answerPathAccess: noop,
  answerChoice: noop,
  answerPlan: noop,
  answerCheckpoint: noop,
  retryInterrupted: noop,
  answerRevision: noop,
  closeFind: noop,
};

const rootEl = document.getElementById("root")!;
const frame = () => new Promise<number>((resolve) => requestAnimationFrame(resolve));
/** Resolves once the frame after the current one has been painted. */
const painted = () => new Promise<number>((resolve) => requestAnimationFrame(() => setTimeout(() => resolve(performance.now()), 0)));

interface Keystroke {
  query: string;
  shown: number;
  /** Input event to a laid-out list: React render and commit, then layout. */
  ms: number;
  /** Input event to the frame that shows it painted. */
  paintMs: number;
}

async function filtering(): Promise<{ mountMs: number; keystrokes: Keystroke[] }> {
  const host = document.createElement("div");
  host.style.cssText = "width: 244px; height: 100vh; flex: none";
  rootEl.append(host);
  const root = createRoot(host);
  const sessions = manySessions(SESSIONS);
  const t0 = performance.now();
  flushSync(() => root.render(<Sidebar sessions={sessions} importSources={[]} workspaceDir="/w/bench" ops={sidebarOps} />));
  void host.offsetHeight;
  const mountMs = performance.now() - t0;
  await painted();

  const listed = listSessions(sessions);
  const input = host.querySelector<HTMLInputElement>('[data-testid="session-search"]')!;
  const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!;
  const keystrokes: Keystroke[] = [];
  let query = "";
  for (const key of KEYS) {
    query = key === "\b" ? query.slice(0, -1) : query + key;
    setValue.call(input, query);
    const start = performance.now();
    input.dispatchEvent(new Event("input", { bubbles: true }));
    // A keystroke is a discrete event: React draws it before the dispatch returns.
    void host.offsetHeight;
    const ms = performance.now() - start;
    const shown = Number(host.querySelector('[data-testid="session-count"]')!.textContent);
    const expected = filterSessions(listed, query).length;
    if (shown !== expected) throw new Error(`after "${query}" the list shows ${shown} sessions, not ${expected}`);
    const paintMs = (await painted()) - start;
    keystrokes.push({ query, shown, ms, paintMs });
  }
  root.unmount();
  host.remove();
  return { mountMs, keystrokes };
}

interface Opening {
  /** The `$session_loaded` event through the reducer. */
  reduceMs: number;
  /** React render and commit of the thread. */
  renderMs: number;
  layoutMs: number;
  /** Event to the first painted frame of the opened session. */
  firstPaintMs: number;
  /** Event to a thread that stopped changing: every answer drawn and the view still. */
  settledMs: number;
  /** The longest frame while it settled. */
  longestFrameMs: number;
  jumpBarMs: number;
  items: number;
}

function loadedEvent(name: string): IncomingEvent {
  return {
    type: "$session_loaded",
    tabId: "bench",
    name,
    messages: longConversation(MESSAGES),
    carryover: { totalCostUsd: 0, cacheHitTokens: 0, cacheMissTokens: 0 },
  } as IncomingEvent;
}

async function opening(index: number): Promise<Opening> {
  const host = document.createElement("div");
  host.style.cssText = "flex: 1; min-width: 0; height: 100vh; display: flex; flex-direction: column";
  rootEl.append(host);
  const root = createRoot(host);
  const draw = (state: State) => root.render(<Thread state={state} active workspaceDir="/w/bench" slashCommands={[]} ops={threadOps} />);
  // A tab showing a short conversation, as when the user picks a session in the sidebar.
  let state: State = { ...createInitialState(), ready: true };
  state = reduce(state, { t: "send_user", text: "hello", clientId: "c-0" });
  flushSync(() => draw(state));
  await painted();

  const event = loadedEvent(`desktop-bench-${index}`);
  const start = performance.now();
  state = reduce(state, { t: "incoming", event });
  const reduced = performance.now();
  flushSync(() => draw(state));
  const rendered = performance.now();
  void host.scrollHeight;
  const laidOut = performance.now();
  const firstPaint = (await painted()) - start;

  const scroller = host.querySelector<HTMLElement>('[data-testid="thread-scroller"]')!;
  let longest = 0;
  let last = performance.now();
  let stable = 0;
  let height = -1;
  let top = -1;
  const recent: string[] = [];
  for (;;) {
    const now = await frame();
    longest = Math.max(longest, now - last);
    last = now;
    const drawing = host.querySelector(".md[data-drawing]") !== null;
    const still = scroller.scrollHeight === height && scroller.scrollTop === top;
    height = scroller.scrollHeight;
    top = scroller.scrollTop;
    stable = !drawing && still ? stable + 1 : 0;
    recent.push(`drawing=${drawing} height=${height} top=${top}`);
    if (recent.length > 6) recent.shift();
    if (stable >= 3) break;
    if (now - start > 60_000) throw new Error(`the thread did not settle within a minute: ${recent.join("; ")}`);
  }
  const settled = performance.now() - start;
  // Of the drawing, the jump bar's share: one dash per turn of the whole conversation.
  const side = document.createElement("div");
  document.body.append(side);
  const jumpRoot = createRoot(side);
  const j0 = performance.now();
  flushSync(() => jumpRoot.render(<JumpBar messages={state.messages} onJump={noop} />));
  const jumpBarMs = performance.now() - j0;
  jumpRoot.unmount();
  side.remove();
  const items = host.querySelectorAll(".thread-slot").length;
  root.unmount();
  host.remove();
  return {
    reduceMs: reduced - start,
    renderMs: rendered - reduced,
    layoutMs: laidOut - rendered,
    firstPaintMs: firstPaint,
    settledMs: settled,
    longestFrameMs: longest,
    jumpBarMs,
    items,
  };
}

async function run() {
  setLang("en");
  // Warm the engine on both paths before measuring.
  await filtering();
  await opening(-1);
  const filter = await filtering();
  const openings: Opening[] = [];
  for (let i = 0; i < OPENINGS; i++) openings.push(await opening(i));
  await fetch("/result", {
    method: "POST",
    body: JSON.stringify({ sessions: SESSIONS, messages: MESSAGES, filter, openings, userAgent: navigator.userAgent }),
  });
}

run().catch((e) => fetch("/result", { method: "POST", body: JSON.stringify({ error: String(e?.stack ?? e) }) }));
