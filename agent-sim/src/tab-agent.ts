import type { LoadedMessage } from "../../src/protocol.ts";
import { COMPACTION_SUMMARY_MARKER } from "../../packages/core-utils/src/compaction.ts";
import { ApprovalBroker, type ApprovalKind } from "./approvals.ts";
import type { Clock } from "./clock.ts";
import type { JobManager } from "./jobs.ts";
import type { McpHub } from "./mcp-hub.ts";
import type { McpRegistry } from "./mcp.ts";
import type { MemoryStore } from "./memory.ts";
import type { AgentPlan, ModelToolHost } from "./model-tools.ts";
import type { AnswerOptions, ModelRun } from "./model-turns.ts";
import type { Outbox } from "./outbox.ts";
import { tokensOf } from "./pricing.ts";
import { pickScenario, runScenario } from "./scenarios.ts";
import { MAX_SESSION_BYTES, type SessionEntry, type SessionStore } from "./session-store.ts";
import type { SettingsStore } from "./settings-store.ts";
import { listSkills, skillInfo, type Skill } from "./skills.ts";
import type { TabRecord } from "./tab-store.ts";
import { ToolKit } from "./tool-kit.ts";
import { LoopError, Turn, TurnAborted, type TurnHost } from "./turn.ts";

/** What every tab shares: the agent's stores and services. */
export interface AgentServices {
  readonly out: Outbox;
  readonly clock: Clock;
  readonly home: string;
  readonly settings: SettingsStore;
  readonly sessions: SessionStore;
  readonly jobs: JobManager;
  readonly memory: MemoryStore;
  readonly mcp: McpRegistry;
  /** The live MCP servers whose tools the model is offered; absent in the scripted mode. */
  readonly mcpHub?: McpHub;
  /** Answers come from the scripted scenarios rather than the model service. */
  readonly scripted: boolean;
  /** The model provider's key, for the model client only. */
  modelKey(): string | undefined;
  nextWarningId(): number;
  /** Money spent by a model call, taken off the account balance. */
  spend(usd: number): void;
  /** The saved sessions of a workspace changed: every tab working there gets the new list. */
  sessionsChanged(workspace: string): void;
}

/** Tokens of the system prompt and tool specifications before skills and MCP servers. */
const BASE_RESERVED_TOKENS = 8_192;

/** The model classes a subagent skill may ask for, when the tab runs on the default family. */
const SUBAGENT_MODELS = { flash: "deepseek-v4-flash", pro: "deepseek-v4-pro" } as const;

/**
 * The model's side, loaded on first use: the client library is large, and a scripted run or a
 * start without a key never needs it.
 */
const modelTurns = () => import("./model-turns.ts");

/** What a turn's body gets besides the turn. */
interface TurnContext {
  tools: ToolKit;
  workspace: string;
  remember: (t: string) => { path: string };
}

/**
 * The agent's side of one tab: its conversation, the session it is saved in, and the turns
 * it runs one after another. Messages that arrive while a turn runs wait their turn here.
 */
export class TabAgent {
  readonly broker = new ApprovalBroker();
  private sessionName: string | undefined;
  private nextTurn = 1;
  private logTokens = 0;
  private cachedTokens = 0;
  private spentUsd = 0;
  /** The plan the user approved, which the model carries out across turns. */
  private plan: AgentPlan | undefined;
  private current: { controller: AbortController; done: Promise<void> } | undefined;
  private readonly queue: (() => Promise<void>)[] = [];
  private draining = false;
  private closed = false;

  constructor(private record: TabRecord, private readonly svc: AgentServices) {}

  get id(): string {
    return this.record.id;
  }

  get workspace(): string {
    return this.record.workspaceDir;
  }

  get busy(): boolean {
    return this.current !== undefined;
  }

  // ---- pushed lists ---------------------------------------------------------

  pushSessions(): void {
    // `current` names the session this tab continues, so an interface that
    // outlives a crash of this agent can ask the next one to continue it.
    this.svc.out.toTab(this.id, "$sessions", { items: this.svc.sessions.list(this.workspace), current: this.sessionName ?? null });
  }

  pushSkills(): void {
    this.svc.out.toTab(this.id, "$skills", { items: this.skills().map(skillInfo) });
  }

  pushMemory(): void {
    this.svc.out.toTab(this.id, "$memory", { entries: this.svc.memory.list(this.workspace) });
  }

  pushContext(): void {
    this.svc.out.toTab(this.id, "$ctx_breakdown", { reservedTokens: this.reservedTokens(), logTokens: this.logTokens });
  }

  skills(): Skill[] {
    return listSkills(this.svc.home, this.workspace);
  }

  // ---- conversation commands -----------------------------------------------

  userInput(text: string): void {
    if (!this.svc.scripted) {
      this.enqueue(() => this.runTurn(text, (turn, ctx) => this.modelAnswer(turn, ctx)));
      return;
    }
    this.enqueue(() => this.runTurn(text, (turn, ctx) => {
      const { name, arg } = pickScenario(text);
      return runScenario(name, { ...ctx, turn, text, arg });
    }));
  }

  skillRun(skill: Skill, args: string | undefined): void {
    const shown = `/${skill.name}${args ? ` ${args}` : ""}`;
    if (!this.svc.scripted) {
      const prompt = `Run the skill /${skill.name}:\n\n${skill.body.trim()}${args ? `\n\nArguments: ${args}` : ""}`;
      // A subagent skill runs apart from the conversation, on the model class chosen for it.
      const opts: AnswerOptions = skill.runAs === "subagent" ? { prompt, isolated: true, model: this.subagentModel(skill) } : { prompt };
      this.enqueue(() => this.runTurn(shown, (turn, ctx) => this.modelAnswer(turn, ctx, opts), opts.model));
      return;
    }
    this.enqueue(() => this.runTurn(shown, async (turn) => {
      await turn.think(`Running the ${skill.scope} skill /${skill.name} (${skill.runAs})${args ? ` with "${args}"` : ""}.`);
      if (skill.runAs === "subagent") {
        const model = this.svc.settings.current.subagentModels?.[skill.name] === "pro" ? "deepseek-v4-pro" : skill.model ?? "deepseek-v4-flash";
        await turn.tool("subagent", { skill: skill.name, model, args: args ?? "" }, async () => ({
          output: `subagent ${skill.name} on ${model} finished: ${skill.body.split("\n")[0]}`,
          ok: true,
        }));
      }
      await turn.say(`### /${skill.name}\n\n${skill.body.trim()}\n\n${args ? `Arguments: \`${args}\`` : "No arguments given."}`);
    }));
  }

  /** A side question: answered at once, never part of the conversation or its session. */
  async btw(question: string): Promise<void> {
    if (!this.svc.scripted) return this.modelBtw(question);
    await this.svc.clock.sleep(300);
    if (this.closed) return;
    this.svc.out.toTab(this.id, "$btw_result", {
      answer: `Side answer to "${question}": the stand-in keeps side questions out of the conversation, so this costs no context.`,
    });
  }

  /** Ends the running turn; with none running, still confirms so the interface is never stuck busy. */
  async abort(): Promise<void> {
    if (!this.current) {
      this.svc.out.toTab(this.id, "$turn_complete", {});
      return;
    }
    await this.stopCurrent();
  }

  async newChat(): Promise<void> {
    await this.stopAll();
    this.resetConversation();
    this.pushContext();
  }

  async retry(): Promise<void> {
    await this.stopAll();
    const text = this.sessionName ? this.svc.sessions.cutBeforeLastUser(this.workspace, this.sessionName) : undefined;
    if (text === undefined) {
      this.svc.out.error(this.id, "retry: there is no message to retry yet");
      return;
    }
    this.recountFromSession();
    this.svc.out.toTab(this.id, "$retry_result", { text });
    this.svc.sessionsChanged(this.workspace);
    this.pushContext();
  }

  compact(): void {
    this.enqueue(() => (this.svc.scripted ? this.runCompaction() : this.runModelCompaction()));
  }

  answer(kind: ApprovalKind, id: number, response: unknown): boolean {
    return this.broker.answer(kind, id, response);
  }

  async loadSession(name: string): Promise<void> {
    await this.stopAll();
    const outcome = this.svc.sessions.load(this.workspace, name);
    if (outcome.kind === "missing") {
      this.svc.out.error(this.id, `session_load: no session named "${name}" in this workspace`);
      return;
    }
    if (outcome.kind === "too_large") {
      const mib = (n: number) => `${(n / 1024 / 1024).toFixed(1)} MiB`;
      this.svc.out.error(this.id, `session_load: the session "${name}" is too large to open (${mib(outcome.sizeBytes)}; at most ${mib(MAX_SESSION_BYTES)})`);
      return;
    }
    if (outcome.kind === "empty") {
      this.svc.out.toTab(this.id, "$session_empty", { name, sizeBytes: outcome.sizeBytes });
      return;
    }
    this.resetConversation();
    this.sessionName = name;
    this.nextTurn = Math.max(outcome.lastTurn, outcome.messages.length) + 1;
    this.logTokens = logTokensOf(outcome.messages);
    this.spentUsd = outcome.carryover.totalCostUsd;
    this.svc.out.toTab(this.id, "$session_loaded", { name, messages: outcome.messages, carryover: outcome.carryover });
    this.pushContext();
  }

  /** A deleted current session leaves the tab on a fresh conversation. */
  async sessionDeleted(name: string): Promise<void> {
    if (name !== this.sessionName) return;
    await this.stopAll();
    this.resetConversation();
    this.pushContext();
  }

  /** Moves the tab to another folder: a fresh conversation there, with that folder's lists. */
  async switchWorkspace(record: TabRecord): Promise<void> {
    await this.stopAll();
    this.record = record;
    this.resetConversation();
  }

  /** Re-sends the open approval requests, for an interface that reloaded meanwhile. */
  reannounceApprovals(): void {
    this.broker.reannounce();
  }

  async close(): Promise<void> {
    // Closed first, so the turn being stopped reports nothing to a tab that is gone.
    this.closed = true;
    await this.stopAll();
  }

  // ---- turns ------------------------------------------------------------------

  private enqueue(work: () => Promise<void>): void {
    this.queue.push(work);
    void this.drain();
  }

  private async drain(): Promise<void> {
    if (this.draining) return;
    this.draining = true;
    try {
      while (this.queue.length > 0 && !this.closed) await this.queue.shift()!();
    } finally {
      this.draining = false;
    }
  }

  private async stopCurrent(): Promise<void> {
    const cur = this.current;
    if (!cur) return;
    cur.controller.abort();
    await cur.done;
  }

  private async stopAll(): Promise<void> {
    this.queue.length = 0;
    await this.stopCurrent();
  }

  private resetConversation(): void {
    this.sessionName = undefined;
    this.nextTurn = 1;
    this.logTokens = 0;
    this.cachedTokens = 0;
    this.spentUsd = 0;
    this.plan = undefined;
  }

  private recountFromSession(): void {
    const outcome = this.sessionName ? this.svc.sessions.load(this.workspace, this.sessionName) : undefined;
    this.logTokens = outcome?.kind === "loaded" ? logTokensOf(outcome.messages) : 0;
    this.cachedTokens = 0;
  }

  private reservedTokens(): number {
    return BASE_RESERVED_TOKENS + 120 * this.skills().length + 350 * this.svc.mcp.list().length;
  }

  private turnHost(model?: string): TurnHost {
    const svc = this.svc;
    const tab = this;
    return {
      out: svc.out,
      tabId: this.id,
      clock: svc.clock,
      broker: this.broker,
      model: model ?? svc.settings.current.model,
      reservedTokens: this.reservedTokens(),
      logTokens: this.logTokens,
      get cachedTokens() {
        return tab.cachedTokens;
      },
      set cachedTokens(v: number) {
        tab.cachedTokens = v;
      },
      nextWarningId: () => svc.nextWarningId(),
    };
  }

  private ensureSession(): string {
    if (!this.sessionName) {
      this.sessionName = this.svc.sessions.create(this.workspace, this.svc.clock.stamp(), new Date(this.svc.clock.now()).toISOString());
    }
    return this.sessionName;
  }

  /**
   * One turn: the user's message is saved, the scenario streams, and whatever happens —
   * success, abort, a loop error, a bug — the turn is saved, settled and completed.
   */
  private async runTurn(userText: string, body: (turn: Turn, ctx: TurnContext) => Promise<void>, model?: string): Promise<void> {
    const stop = this.budgetStop(0);
    if (stop) {
      this.svc.out.toTab(this.id, "error", { message: stop, recoverable: false });
      this.svc.out.toTab(this.id, "$turn_complete", {});
      return;
    }
    const session = this.ensureSession();
    this.svc.sessions.append(this.workspace, session, [{ kind: "user", text: userText }]);
    this.logTokens += tokensOf(userText);
    this.svc.sessionsChanged(this.workspace);

    const controller = new AbortController();
    let finished!: () => void;
    this.current = { controller, done: new Promise<void>((r) => (finished = r)) };
    const turn = new Turn(this.turnHost(model), this.nextTurn++, controller.signal, this.svc.scripted);
    const tools = new ToolKit(turn, {
      workspace: this.workspace,
      editMode: this.svc.settings.current.editMode,
      settings: this.svc.settings,
      jobs: this.svc.jobs,
      sessionLabel: session,
      planApproved: () => this.plan !== undefined,
    });
    const remember = (text: string) => {
      const entry = this.svc.memory.remember(this.workspace, text, this.svc.clock.stamp());
      this.pushMemory();
      return entry;
    };
    let loopError: LoopError | undefined;
    try {
      await body(turn, { tools, workspace: this.workspace, remember });
    } catch (err) {
      if (err instanceof LoopError) loopError = err;
      else if (!(err instanceof TurnAborted)) {
        this.svc.out.diagnostic(`turn ${turn.turn} of ${this.id} failed: ${(err as Error).stack ?? err}`);
        loopError = new LoopError(`internal error: ${(err as Error).message}`, false);
      }
    } finally {
      turn.endCall();
      this.finishTurn(session, turn, loopError);
      this.current = undefined;
      finished();
    }
  }

  private finishTurn(session: string, turn: Turn, loopError: LoopError | undefined): void {
    const entries: SessionEntry[] = [];
    if (turn.segments.length > 0) entries.push({ kind: "assistant", turn: turn.turn, segments: turn.segments });
    entries.push({ kind: "usage", ...turn.totals });
    // The tab may have moved on (deleted session, new workspace) while the turn ran.
    if (this.svc.sessions.exists(this.workspace, session)) this.svc.sessions.append(this.workspace, session, entries);
    this.logTokens += tokensOf(turn.producedText);
    this.spentUsd += turn.totals.costUsd;
    this.svc.spend(turn.totals.costUsd);
    this.broker.voidAll();
    if (this.closed) return;
    if (loopError) this.svc.out.toTab(this.id, "error", { message: loopError.message, recoverable: loopError.recoverable });
    this.pushContext();
    this.svc.sessionsChanged(this.workspace);
    this.svc.out.toTab(this.id, "$turn_complete", {});
  }

  /** Why no more may be spent in this session, counting `pending` dollars not yet booked. */
  private budgetStop(pending: number): string | undefined {
    const budget = this.svc.settings.current.budgetUsd;
    const spent = this.spentUsd + pending;
    if (budget === null || spent < budget) return undefined;
    return `Budget of $${budget.toFixed(2)} reached ($${spent.toFixed(4)} spent in this session). Raise the budget cap or start a new chat.`;
  }

  // ---- the model ------------------------------------------------------------------

  private modelRun(signal: AbortSignal): ModelRun {
    const outcome = this.sessionName ? this.svc.sessions.load(this.workspace, this.sessionName) : undefined;
    return { workspace: this.workspace, saved: outcome?.kind === "loaded" ? outcome.messages : [], skills: this.skills(), signal };
  }

  private async modelAnswer(turn: Turn, ctx: TurnContext, opts: AnswerOptions = {}): Promise<void> {
    const tab = this;
    const host: ModelToolHost = {
      turn,
      kit: ctx.tools,
      workspace: ctx.workspace,
      mcp: this.svc.mcpHub,
      skills: () => this.skills(),
      remember: ctx.remember,
      get plan() {
        return tab.plan;
      },
      set plan(p) {
        tab.plan = p;
      },
    };
    const { answerTurn } = await modelTurns();
    return answerTurn(this.svc, this.modelRun(turn.signal), turn, host, () => this.budgetStop(turn.totals.costUsd), opts);
  }

  /** The model a subagent skill runs on: its class on the default family, else the tab's model. */
  private subagentModel(skill: Skill): string | undefined {
    const current = this.svc.settings.current.model;
    if (!(Object.values(SUBAGENT_MODELS) as string[]).includes(current)) return undefined;
    const cls = this.svc.settings.current.subagentModels?.[skill.name];
    return cls ? SUBAGENT_MODELS[cls] : skill.model;
  }

  private async modelBtw(question: string): Promise<void> {
    // A side question is not part of the turn: only closing the tab ends it early.
    const controller = new AbortController();
    const closed = () => this.closed;
    try {
      const { sideAnswer } = await modelTurns();
      const { answer, usage } = await sideAnswer(this.svc, this.modelRun(controller.signal), question);
      if (!closed()) this.svc.out.toTab(this.id, "$btw_result", { answer });
      const cost = usage?.costUsd ?? 0;
      this.spentUsd += cost;
      this.svc.spend(cost);
    } catch (err) {
      if (!(err instanceof LoopError)) this.svc.out.diagnostic(`btw of ${this.id} failed: ${(err as Error).stack ?? err}`);
      if (!closed()) this.svc.out.error(this.id, `btw: ${err instanceof LoopError ? err.message : `internal error: ${(err as Error).message}`}`);
    }
  }

  private async runModelCompaction(): Promise<void> {
    if (this.logTokens === 0 || !this.sessionName) return this.nothingToCompact();
    const controller = new AbortController();
    let finished!: () => void;
    this.current = { controller, done: new Promise<void>((r) => (finished = r)) };
    const turn = new Turn(this.turnHost(), this.nextTurn++, controller.signal, false);
    const session = this.sessionName;
    let summary: string | undefined;
    let loopError: LoopError | undefined;
    try {
      const { compactTurn } = await modelTurns();
      summary = await compactTurn(this.svc, this.modelRun(controller.signal), turn);
    } catch (err) {
      if (err instanceof LoopError) loopError = err;
      else if (!(err instanceof TurnAborted)) {
        this.svc.out.diagnostic(`compaction of ${this.id} failed: ${(err as Error).stack ?? err}`);
        loopError = new LoopError(`internal error: ${(err as Error).message}`, false);
      }
    } finally {
      turn.endCall();
      // Only a finished summary replaces the history; a cut-off one would lose it.
      const entries: SessionEntry[] = summary ? [{ kind: "assistant", turn: turn.turn, segments: [{ kind: "text", text: summary }] }] : [];
      entries.push({ kind: "usage", ...turn.totals });
      if (this.svc.sessions.exists(this.workspace, session)) this.svc.sessions.append(this.workspace, session, entries);
      if (summary) this.logTokens = tokensOf(summary);
      this.cachedTokens = 0;
      this.spentUsd += turn.totals.costUsd;
      this.svc.spend(turn.totals.costUsd);
      if (!this.closed) {
        if (loopError) this.svc.out.toTab(this.id, "error", { message: loopError.message, recoverable: loopError.recoverable });
        this.pushContext();
        this.svc.sessionsChanged(this.workspace);
      }
      this.current = undefined;
      finished();
    }
  }

  private nothingToCompact(): void {
    this.svc.out.toTab(this.id, "warning", {
      id: this.svc.nextWarningId(),
      text: "Nothing to compact: the conversation has no earlier turns.",
      severity: "high",
    });
  }

  private async runCompaction(): Promise<void> {
    if (this.logTokens === 0 || !this.sessionName) return this.nothingToCompact();
    const controller = new AbortController();
    let finished!: () => void;
    this.current = { controller, done: new Promise<void>((r) => (finished = r)) };
    const turn = new Turn(this.turnHost(), this.nextTurn++, controller.signal);
    const before = this.logTokens;
    const summary =
      `${COMPACTION_SUMMARY_MARKER}` +
      `The conversation so far (about ${before.toLocaleString("en-US")} tokens) was folded into this summary.\n\n` +
      "- The user explored the stand-in agent's scenarios.\n- Files touched and commands run are listed in the context panel.\n- Open questions: none.";
    try {
      await turn.say(summary, { chunk: 64 });
    } catch (err) {
      if (!(err instanceof TurnAborted)) throw err;
    } finally {
      turn.endCall();
      const session = this.sessionName;
      if (session && this.svc.sessions.exists(this.workspace, session) && turn.segments.length > 0) {
        this.svc.sessions.append(this.workspace, session, [
          { kind: "assistant", turn: turn.turn, segments: turn.segments },
          { kind: "usage", ...turn.totals },
        ]);
      }
      if (!controller.signal.aborted) this.logTokens = tokensOf(summary);
      this.cachedTokens = 0;
      this.spentUsd += turn.totals.costUsd;
      this.svc.spend(turn.totals.costUsd);
      if (!this.closed) {
        this.pushContext();
        this.svc.sessionsChanged(this.workspace);
      }
      this.current = undefined;
      finished();
    }
  }
}

function logTokensOf(messages: LoadedMessage[]): number {
  // After a compaction only the summary and what followed are in the model's context.
  let start = 0;
  messages.forEach((m, i) => {
    if (m.kind === "assistant" && m.segments.some((s) => s.kind === "text" && s.text.startsWith(COMPACTION_SUMMARY_MARKER))) start = i;
  });
  let tokens = 0;
  for (const m of messages.slice(start)) {
    if (m.kind === "user") tokens += tokensOf(m.text);
    else for (const s of m.segments) tokens += tokensOf(s.kind === "tool" ? s.args + (s.result ?? "") : s.text);
  }
  return tokens;
}
