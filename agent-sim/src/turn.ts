import type {
  ApprovalPrompt,
  CheckpointVerdict,
  IncomingEventType,
  ChoiceOption,
  ChoiceVerdict,
  ConfirmationChoice,
  LoadedSegment,
  ModelUsage,
  PlanStep,
  PlanVerdict,
  RevisionVerdict,
} from "../../src/protocol.ts";
import { ApprovalVoided, type ApprovalBroker, type ApprovalKind } from "./approvals.ts";
import type { Clock } from "./clock.ts";
import type { EventFields, Outbox } from "./outbox.ts";
import { callUsage, tokensOf } from "./pricing.ts";

/** Ends a scenario early: the user aborted, or the turn's requests were voided. */
export class TurnAborted extends Error {
  constructor() {
    super("turn aborted");
  }
}

/** An error of the agent loop that ends the turn (`error` event). */
export class LoopError extends Error {
  constructor(message: string, readonly recoverable: boolean) {
    super(message);
  }
}

export interface ToolOutcome {
  output: string;
  ok: boolean;
}

/** What a turn needs from its tab. */
export interface TurnHost {
  readonly out: Outbox;
  readonly tabId: string;
  readonly clock: Clock;
  readonly broker: ApprovalBroker;
  readonly model: string;
  readonly reservedTokens: number;
  /** Tokens of the conversation before this turn. */
  readonly logTokens: number;
  /** Prompt tokens of the previous model call, which the provider would have cached. */
  cachedTokens: number;
  nextWarningId(): number;
}

/** What a model call cost, as the service reported it. */
export interface ReportedUsage {
  usage: Required<ModelUsage>;
  costUsd?: number;
}

export interface StreamOptions {
  /** Characters per delta; the default streams a few words at a time. */
  chunk?: number;
}

export interface TurnTotals {
  costUsd: number;
  cacheHitTokens: number;
  cacheMissTokens: number;
  completionTokens: number;
}

/**
 * One model turn as the interface sees it: model calls that stream text and reasoning, tool
 * calls between them, approval requests that pause it. It records the segments it produced,
 * so the tab can store the finished message in the session.
 */
export class Turn {
  readonly segments: LoadedSegment[] = [];
  readonly totals: TurnTotals = { costUsd: 0, cacheHitTokens: 0, cacheMissTokens: 0, completionTokens: 0 };
  private inCall = false;
  private callText = "";
  private turnText = "";
  private toolCount = 0;
  /** Calls announced to the interface whose result it has not seen yet. */
  private readonly unfinished = new Map<string, { name: string; args: string }>();

  /**
   * `estimated`: the scripted model, whose usage is worked out from the text it produced;
   * otherwise every call reports what the service said it cost, or nothing.
   */
  constructor(
    private readonly host: TurnHost,
    readonly turn: number,
    readonly signal: AbortSignal,
    private readonly estimated = true,
  ) {}

  get aborted(): boolean {
    return this.signal.aborted;
  }

  check(): void {
    if (this.signal.aborted) throw new TurnAborted();
  }

  say(text: string, opts?: StreamOptions): Promise<void> {
    return this.stream("content", text, opts);
  }

  think(text: string, opts?: StreamOptions): Promise<void> {
    return this.stream("reasoning", text, opts);
  }

  /**
   * A tool call: announced while its arguments "stream", then complete; the model call ends
   * there, the tool runs (possibly after an approval), and its result is reported.
   */
  async tool(name: string, args: Record<string, unknown>, run: () => Promise<ToolOutcome>): Promise<ToolOutcome> {
    this.check();
    this.beginCall();
    const callId = this.nextCallId();
    const argsText = JSON.stringify(args);
    this.toolPreparing(callId, name);
    await this.host.clock.tokenPause(this.signal);
    this.check();
    this.toolIntent(callId, name, argsText);
    this.endCall();
    return this.runTool(callId, run);
  }

  /** A call id unique in the tab's conversation: turns never share a number. */
  nextCallId(): string {
    return `call-${this.turn}-${++this.toolCount}`;
  }

  /** The model has begun a tool call whose arguments are still streaming. */
  toolPreparing(callId: string, name: string): void {
    this.beginCall();
    this.unfinished.set(callId, { name, args: "" });
    this.emit("tool.preparing", { turn: this.turn, callId, name });
  }

  /** The call's arguments are complete. */
  toolIntent(callId: string, name: string, args: string): void {
    this.beginCall();
    this.unfinished.set(callId, { name, args });
    this.emit("tool.intent", { turn: this.turn, callId, name, args });
    this.callText += args;
  }

  /**
   * Runs an announced call and reports its result. An abort while it runs or waits for an
   * approval is reported as the call's result, then ends the turn.
   */
  async runTool(callId: string, run: () => Promise<ToolOutcome>): Promise<ToolOutcome> {
    let outcome: ToolOutcome;
    try {
      outcome = await run();
    } catch (err) {
      if (!(err instanceof TurnAborted || err instanceof ApprovalVoided)) throw err;
      // The card must not spin forever: an aborted call is reported as such, then the turn ends.
      this.finishTool(callId, { output: "aborted by the user", ok: false });
      throw new TurnAborted();
    }
    this.finishTool(callId, outcome);
    return outcome;
  }

  /** Gives every announced call that never ran a result, so no card keeps spinning. */
  settleUnfinished(output: string): void {
    for (const callId of [...this.unfinished.keys()]) this.finishTool(callId, { output, ok: false });
  }

  /** A piece of streamed model text, shown at once. */
  delta(channel: "content" | "reasoning", text: string): void {
    this.beginCall();
    this.emit("model.delta", { turn: this.turn, channel, text });
    this.callText += text;
    this.record(channel === "content" ? "text" : "reasoning", text);
  }

  warning(text: string, severity: "low" | "high"): void {
    this.emit("warning", { id: this.host.nextWarningId(), text, severity });
  }

  stepCompleted(stepId: string, result: string): void {
    this.emit("$step_completed", { stepId, result });
  }

  planCleared(): void {
    this.emit("$plan_cleared", {});
  }

  confirmCommand(kind: "run_command" | "run_background", command: string, prompt: ApprovalPrompt): Promise<ConfirmationChoice> {
    return this.ask("confirm", (id) => this.emit("$confirm_required", { id, kind, command, prompt }));
  }

  pathAccess(path: string, intent: "read" | "write", toolName: string, sandboxRoot: string, allowPrefix: string, prompt: ApprovalPrompt): Promise<ConfirmationChoice> {
    return this.ask("confirm", (id) =>
      this.emit("$path_access_required", { id, path, intent, toolName, sandboxRoot, allowPrefix, prompt }),
    );
  }

  choice(question: string, options: ChoiceOption[]): Promise<ChoiceVerdict> {
    return this.ask("choice", (id) => this.emit("$choice_required", { id, question, options, allowCustom: false }));
  }

  plan(plan: string, summary: string, steps: PlanStep[]): Promise<PlanVerdict> {
    return this.ask("plan", (id) => this.emit("$plan_required", { id, plan, summary, steps }));
  }

  checkpoint(stepId: string, title: string, result: string, notes: string, completed: number, total: number): Promise<CheckpointVerdict> {
    return this.ask("checkpoint", (id) =>
      this.emit("$checkpoint_required", { id, stepId, title, result, notes, completed, total }),
    );
  }

  revision(reason: string, remainingSteps: PlanStep[], summary: string): Promise<RevisionVerdict> {
    return this.ask("revision", (id) => this.emit("$revision_required", { id, reason, remainingSteps, summary }));
  }

  /**
   * Settles the open model call, if any; called once more when the turn ends. `reported` is
   * what the service said the call cost; without it the scripted model's estimate is used,
   * or, for a real call that ended without a report, no usage at all.
   */
  endCall(reported?: ReportedUsage): void {
    if (!this.inCall) return;
    this.inCall = false;
    let usage: Required<ModelUsage> | undefined;
    let costUsd: number | undefined;
    if (reported) ({ usage, costUsd } = reported);
    else if (this.estimated) {
      const prompt = this.host.reservedTokens + this.host.logTokens + tokensOf(this.turnText);
      ({ usage, costUsd } = callUsage(prompt, this.host.cachedTokens, tokensOf(this.callText)));
      this.host.cachedTokens = prompt;
    }
    this.turnText += this.callText;
    this.callText = "";
    if (!usage) {
      this.emit("model.final", { turn: this.turn });
      return;
    }
    this.totals.costUsd = Math.round((this.totals.costUsd + (costUsd ?? 0)) * 1e8) / 1e8;
    this.totals.cacheHitTokens += usage.prompt_cache_hit_tokens;
    this.totals.cacheMissTokens += usage.prompt_cache_miss_tokens;
    this.totals.completionTokens += usage.completion_tokens;
    this.emit("model.final", costUsd === undefined ? { turn: this.turn, usage } : { turn: this.turn, usage, costUsd });
  }

  /** All text the turn produced, for the size of the conversation log. */
  get producedText(): string {
    return this.turnText + this.callText;
  }

  /** Opens a model call (once per call): the interface learns which model answers. */
  beginCall(): void {
    if (this.inCall) return;
    this.inCall = true;
    this.emit("model.turn.started", { turn: this.turn, model: this.host.model });
  }

  private async stream(channel: "content" | "reasoning", text: string, opts?: StreamOptions): Promise<void> {
    this.check();
    this.beginCall();
    for (const piece of chunks(text, opts?.chunk ?? (this.host.clock.fixed ? 48 : 0))) {
      this.check();
      this.delta(channel, piece);
      await this.host.clock.tokenPause(this.signal);
    }
    this.check();
  }

  private record(kind: "text" | "reasoning", piece: string): void {
    const last = this.segments[this.segments.length - 1];
    if (last && last.kind === kind) last.text += piece;
    else this.segments.push({ kind, text: piece });
  }

  private finishTool(callId: string, outcome: ToolOutcome): void {
    const call = this.unfinished.get(callId);
    if (!call) return;
    this.unfinished.delete(callId);
    const { name, args } = call;
    this.emit("tool.result", { callId, output: outcome.output, ok: outcome.ok });
    this.segments.push({ kind: "tool", callId, name, args, result: outcome.output, ok: outcome.ok });
    // A tool's output is read by the next model call: prompt, not completion.
    this.turnText += outcome.output;
  }

  private async ask<T>(kind: ApprovalKind, announce: (id: number) => void): Promise<T> {
    this.check();
    try {
      return await this.host.broker.ask<T>(kind, announce, this.signal);
    } catch (err) {
      if (err instanceof ApprovalVoided) throw new TurnAborted();
      throw err;
    }
  }

  private emit<T extends IncomingEventType>(type: T, fields: EventFields<T>): void {
    this.host.out.toTab(this.host.tabId, type, fields);
  }
}

/**
 * Splits text into streaming pieces: `size` characters each, or, with size 0, one to three
 * words each, as a model's tokens arrive.
 */
export function chunks(text: string, size: number): string[] {
  if (size > 0) {
    const out: string[] = [];
    for (let i = 0; i < text.length; i += size) out.push(text.slice(i, i + size));
    return out;
  }
  const words = text.match(/\s*\S+\s*/g) ?? (text ? [text] : []);
  const out: string[] = [];
  for (let i = 0; i < words.length; ) {
    const n = 1 + Math.floor(Math.random() * 3);
    out.push(words.slice(i, i + n).join(""));
    i += n;
  }
  return out;
}
