// The command palette's filter with 5,000 saved sessions listed.
//
//   npx vite-node bench/palette-filter.ts
//
// The palette builds its command list (and the lower-cased search text of every
// command) once per opening and filters it on every keystroke. Printed: the
// cost of building the list, and the filter's cost per keystroke while queries
// are typed letter by letter and erased again: the median, 99th percentile and
// worst keystroke, for the best of several rounds and for all of them. Goal:
// well under 2 ms a keystroke.

import { performance } from "node:perf_hooks";
import { setLang } from "../src/i18n";
import type { SessionInfo } from "../src/protocol";
import { buildCommands, type CommandHandlers } from "../src/ui/palette/commands";
import { filterCommands, indexCommands } from "../src/ui/palette/filter";

const SESSIONS = 5_000;
const ROUNDS = 20;
const QUERIES = ["refactor the parser 4321", "s", "session 03-07", "markdown", "zzz no such thing", "theme"];

const TOPICS = ["refactor", "fix", "explain", "review", "port", "speed up", "document", "test", "debug", "rename"];
const THINGS = ["the parser", "the lexer", "auth middleware", "CI pipeline", "release notes", "the cache", "flaky test"];

function sessions(): SessionInfo[] {
  return Array.from({ length: SESSIONS }, (_, i) => {
    const month = String((i % 12) + 1).padStart(2, "0");
    const day = String((i % 28) + 1).padStart(2, "0");
    const session: SessionInfo = {
      name: `desktop-2025${month}${day}${String(i % 24).padStart(2, "0")}${String(i % 60).padStart(2, "0")}-${i}`,
      messageCount: (i * 7) % 90,
      mtime: new Date(Date.UTC(2025, 0, 1) + i * 60_000).toISOString(),
    };
    // Two thirds carry a title; the rest go by the date in their name.
    if (i % 3 !== 0) session.summary = `${TOPICS[i % TOPICS.length]} ${THINGS[i % THINGS.length]} ${i}`;
    return session;
  });
}

const noop = () => {};
function handlers(list: SessionInfo[]): CommandHandlers {
  return {
    newChat: noop,
    clearChat: noop,
    focusComposer: noop,
    openFind: noop,
    openSettings: noop,
    about: noop,
    abort: noop,
    copyLastReply: noop,
    copyConversation: noop,
    exportMarkdown: noop,
    pickWorkspace: noop,
    newTab: noop,
    closeTab: noop,
    flashToast: noop,
    busy: true,
    canCloseTab: true,
    hasMessages: true,
    toggleSidebar: noop,
    toggleContextPanel: noop,
    toggleJobs: noop,
    openWorkspaceSwitcher: noop,
    themeStyle: "graphite",
    setThemeStyle: noop,
    sessions: list,
    loadSession: noop,
  };
}

/** Every query as typed, one letter at a time, and erased again. */
function keystrokes(): string[] {
  const out: string[] = [];
  for (const query of QUERIES) {
    for (let n = 1; n <= query.length; n++) out.push(query.slice(0, n));
    for (let n = query.length - 1; n >= 0; n--) out.push(query.slice(0, n));
  }
  return out;
}

const percentile = (sorted: number[], p: number) => sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * p))];
const ms = (v: number) => `${v.toFixed(3)} ms`;

setLang("en");
const list = sessions();

const buildCosts: number[] = [];
let index = indexCommands(buildCommands(handlers(list)));
for (let r = 0; r < ROUNDS; r++) {
  const start = performance.now();
  index = indexCommands(buildCommands(handlers(list)));
  buildCosts.push(performance.now() - start);
}

const typed = keystrokes();
// costs[round][keystroke]
const costs: number[][] = [];
let listedRows = 0;
// One untimed round first, so the figures are of the steady state.
for (const query of typed) filterCommands(index, query);
for (let r = 0; r < ROUNDS; r++) {
  const round: number[] = [];
  for (const query of typed) {
    const start = performance.now();
    const listed = filterCommands(index, query);
    round.push(performance.now() - start);
    listedRows += listed.length;
  }
  costs.push(round);
}

// On a shared machine a keystroke's time includes whatever else ran then; the best of the
// rounds for each keystroke is the filter's own cost, all rounds together what a user may feel.
const all = costs.flat().sort((a, b) => a - b);
const best = typed.map((_, k) => Math.min(...costs.map((round) => round[k]))).sort((a, b) => a - b);
buildCosts.sort((a, b) => a - b);
console.log(`palette filter, ${SESSIONS.toLocaleString("en")} saved sessions (${index.commands.length.toLocaleString("en")} commands)`);
console.log(
  `  building the list and its search texts (once per opening): best ${ms(buildCosts[0])}, median ${ms(percentile(buildCosts, 0.5))}, worst ${ms(buildCosts[buildCosts.length - 1])}`,
);
console.log(`  per keystroke, ${typed.length} keystrokes (${QUERIES.length} queries typed and erased), ${ROUNDS} rounds:`);
console.log(`    best round per keystroke: median ${ms(percentile(best, 0.5))}, 99th percentile ${ms(percentile(best, 0.99))}, worst ${ms(best[best.length - 1])}`);
console.log(`    every round:              median ${ms(percentile(all, 0.5))}, 99th percentile ${ms(percentile(all, 0.99))}, worst ${ms(all[all.length - 1])}`);
console.log(`  rows listed per keystroke on average: ${(listedRows / all.length).toFixed(1)}`);
