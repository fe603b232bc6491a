import type { LoadedMessage } from "../../src/protocol.ts";
import { COMPACTION_SUMMARY_MARKER } from "../../packages/core-utils/src/compaction.ts";
import type { Clock } from "./clock.ts";
import { historyOf, pushUser } from "./conversation.ts";
import type { MemoryStore } from "./memory.ts";
import { DEFAULT_BASE_URL, ModelClient } from "./model-client.ts";
import { reportedUsage, runTurnLoop, streamCall, type CallContext } from "./model-loop.ts";
import { toolSpecs, type ModelToolHost } from "./model-tools.ts";
import type { SettingsStore } from "./settings-store.ts";
import type { Skill } from "./skills.ts";
import { systemPrompt } from "./system-prompt.ts";
import { LoopError, type ReportedUsage, type Turn } from "./turn.ts";

/** What the model's turns need from the agent. */
export interface ModelEnv {
  readonly settings: SettingsStore;
  readonly memory: MemoryStore;
  readonly clock: Clock;
  modelKey(): string | undefined;
}

/** What a tab hands to one of its model runs. */
export interface ModelRun {
  workspace: string;
  /** The saved conversation; for a turn, its user message is already the last entry. */
  saved: LoadedMessage[];
  skills: Skill[];
  signal: AbortSignal;
}

export interface AnswerOptions {
  /** What the model reads instead of the last user message (a skill's instructions). */
  prompt?: string;
  /** Leaves the earlier conversation out, for a skill that runs as an isolated subagent. */
  isolated?: boolean;
  /** Another model than the settings' one. */
  model?: string;
}

const COMPACTION_REQUEST =
  "Summarize the conversation so far so that you can continue the work from the summary alone: the user's goals, " +
  "decisions made, files read or changed and their state, commands run and their outcome, open questions and next steps. " +
  "Be concise and concrete; use Markdown bullet points. Answer with the summary only.";

/** A turn answered by the model, with its tools, until it answers without calling one. */
export async function answerTurn(
  env: ModelEnv,
  run: ModelRun,
  turn: Turn,
  tools: ModelToolHost,
  stopReason: () => string | undefined,
  opts: AnswerOptions = {},
): Promise<void> {
  const call = callContext(env, run.signal, opts.model);
  const saved = opts.isolated ? run.saved.slice(-1) : run.saved;
  const { messages, summary } = historyOf(saved);
  if (opts.prompt !== undefined) {
    // The shown message ("/skill args") stays in the session; the model reads the instructions.
    if (messages.at(-1)?.role === "user") messages.pop();
    pushUser(messages, opts.prompt);
  }
  await runTurnLoop({
    ...call,
    turn,
    messages: [{ role: "system", content: prompt(env, run, summary) }, ...messages],
    tools,
    toolSpecs: toolSpecs(tools.mcp),
    stopReason,
  });
}

/**
 * The conversation folded into a summary by the model, streamed as an assistant text that
 * begins with the compaction marker. Resolves with the whole text once the model has
 * finished it; a failure leaves the conversation as it was.
 */
export async function compactTurn(env: ModelEnv, run: ModelRun, turn: Turn): Promise<string> {
  const call = callContext(env, run.signal);
  const { messages, summary } = historyOf(run.saved);
  pushUser(messages, COMPACTION_REQUEST);
  turn.delta("content", COMPACTION_SUMMARY_MARKER);
  let text = "";
  const acc = await streamCall(call, { messages: [{ role: "system", content: prompt(env, run, summary) }, ...messages] }, {
    onPart(part) {
      if (part.kind !== "content") return;
      text += part.text;
      turn.delta("content", part.text);
    },
    onRetry: (message) => turn.warning(message, "high"),
  });
  turn.endCall(reportedUsage(acc, call.client.config.model));
  if (text.trim() === "") throw new LoopError("The model gave an empty summary; the conversation was left as it was.", false);
  return COMPACTION_SUMMARY_MARKER + text;
}

/** A side question: answered from the conversation without tools, and never part of it. */
export async function sideAnswer(env: ModelEnv, run: ModelRun, question: string): Promise<{ answer: string; usage?: ReportedUsage }> {
  const call = callContext(env, run.signal);
  const { messages, summary } = historyOf(run.saved);
  pushUser(messages, question);
  const acc = await streamCall(call, { messages: [{ role: "system", content: prompt(env, run, summary) }, ...messages] }, {
    onPart: () => {},
    onRetry: () => {},
  });
  return { answer: acc.content.trim() || "(no answer)", usage: reportedUsage(acc, call.client.config.model) };
}

function callContext(env: ModelEnv, signal: AbortSignal, model?: string): CallContext {
  const key = env.modelKey();
  if (!key) throw new LoopError("No model API key is stored; save one in the settings.", false);
  const s = env.settings.current;
  const client = new ModelClient({ baseUrl: s.baseUrl ?? DEFAULT_BASE_URL, apiKey: key, model: model ?? s.model, reasoningEffort: s.reasoningEffort });
  return { client, signal, secret: key, sleep: (ms, sig) => env.clock.sleep(ms, sig) };
}

function prompt(env: ModelEnv, run: ModelRun, summary: string | undefined): string {
  return systemPrompt({
    workspace: run.workspace,
    editMode: env.settings.current.editMode,
    today: new Date(env.clock.now()).toISOString().slice(0, 10),
    memory: env.memory.list(run.workspace),
    readMemory: (entry) => env.memory.detail(run.workspace, entry.path)?.body,
    skills: run.skills,
    summary,
  });
}
