// Made-up saved sessions for the benches: many of them for the sidebar's
// search, and one long conversation to open. Deterministic, so runs compare.
import { defaultAnswer } from "../agent-sim/src/replies.ts";
import type { LoadedMessage, SessionInfo } from "../src/protocol.ts";

const TOPICS = ["parser", "config loader", "build script", "flaky test", "README", "CLI flags", "cache", "retry logic", "logging", "release notes"];
const VERBS = ["Fix", "Refactor", "Explain", "Speed up", "Document", "Test"];

/** `count` sessions as the agent lists them: a third with a title, the rest named by their start minute. */
export function manySessions(count: number, now = Date.parse("2025-03-01T12:00:00Z")): SessionInfo[] {
  return Array.from({ length: count }, (_, i) => {
    const at = new Date(now - i * 37 * 60_000);
    const stamp = at.toISOString().slice(0, 16).replace(/[-T:]/g, "");
    const info: SessionInfo = { name: `desktop-${stamp}`, messageCount: 2 + (i % 40), mtime: at.toISOString() };
    if (i % 3 === 0) info.summary = `${VERBS[i % VERBS.length]} the ${TOPICS[i % TOPICS.length]} (#${i})`;
    return info;
  });
}

function shortAnswer(turn: number): string {
  const topic = TOPICS[turn % TOPICS.length];
  return [
    `The ${topic} change is in \`src/${topic.replace(/ /g, "-")}.ts\`. I kept the public interface and moved the check into a helper.`,
    "",
    `Turn ${turn}: the tests cover the empty input, a single entry and the limit; run them with \`npm test\`.`,
    "",
    "- the old path still works",
    "- the new one is covered",
  ].join("\n");
}

/** A saved conversation of `count` messages (users and answers in turn), as `$session_loaded` carries it. */
export function longConversation(count: number): LoadedMessage[] {
  const messages: LoadedMessage[] = [];
  for (let turn = 1; messages.length < count; turn++) {
    const question = `${VERBS[turn % VERBS.length]} the ${TOPICS[turn % TOPICS.length]} (step ${turn})`;
    messages.push({ kind: "user", text: question });
    if (messages.length >= count) break;
    const segments: Extract<LoadedMessage, { kind: "assistant" }>["segments"] = [];
    if (turn % 5 === 0) segments.push({ kind: "reasoning", text: `Thinking about ${question}: read the file first, then change the least.` });
    if (turn % 3 === 0) {
      const path = `src/${TOPICS[turn % TOPICS.length].replace(/ /g, "-")}.ts`;
      segments.push({ kind: "tool", callId: `call-${turn}`, name: "read_file", args: JSON.stringify({ path }), result: `export const x${turn} = ${turn};\n`, ok: true });
    }
    // Every tenth answer is the long sample with a table, code and math.
    segments.push({ kind: "text", text: turn % 10 === 0 ? defaultAnswer(question) : shortAnswer(turn) });
    messages.push({ kind: "assistant", turn, segments });
  }
  return messages;
}
