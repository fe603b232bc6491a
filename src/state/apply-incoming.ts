// How one agent event changes a tab's state. Pure apart from the clock (tool
// timings, error ids); every part an event does not touch is passed on as is.

import { t } from "../i18n";
import {
  SETTINGS_FIELD_NAMES,
  type EventOf,
  type IncomingEvent,
  type LoadedMessage,
  type LoadedSegment,
  type ModelUsage,
} from "../protocol";
import { appendTextSegment } from "./append-text-segment";
import { extractToolFiles } from "./extract-tool-files";
import { mergeSessionFiles } from "./merge-session-files";
import { asList, emptied, mapAssistantsOfTurn, mapMessages, settleAssistants } from "./message-list";
import { withoutPendingRequests } from "./without-pending-requests";
import { nextErrorId } from "./next-error-id";
import { nextMessageTurn } from "./next-message-turn";
import type {
  AssistantSegment,
  ChatMessage,
  SessionFile,
  Settings,
  State,
  ToolSegment,
  UsageStats,
} from "./types";
import { zeroUsage } from "./zero-usage";

export function applyIncoming(state: State, event: IncomingEvent): State {
  switch (event.type) {
    case "user.message": {
      const turn = typeof event.turn === "number" && event.turn > 0 ? event.turn : nextMessageTurn(state.messages);
      const message: ChatMessage = { kind: "user", text: event.text, clientId: `remote-${event.id}`, turn };
      return { ...state, busy: true, messages: [...state.messages, message] };
    }
    case "$ready":
      return { ...state, ready: true, needsSetup: false, offline: false };
    case "$needs_setup":
      return { ...state, needsSetup: true, ready: false, offline: false };
    case "$turn_complete":
      return { ...withoutPendingRequests(state), busy: false, activeSkill: null };

    case "$confirm_required":
      return {
        ...state,
        pendingConfirms: [
          ...state.pendingConfirms,
          { id: event.id, kind: event.kind, command: event.command, prompt: event.prompt },
        ],
      };
    case "$path_access_required":
      return {
        ...state,
        pendingPathAccess: [
          ...state.pendingPathAccess,
          {
            id: event.id,
            path: event.path,
            intent: event.intent,
            toolName: event.toolName,
            sandboxRoot: event.sandboxRoot,
            allowPrefix: event.allowPrefix,
            prompt: event.prompt,
          },
        ],
      };
    case "$choice_required":
      return {
        ...state,
        pendingChoices: [
          ...state.pendingChoices,
          { id: event.id, question: event.question, options: asList(event.options), allowCustom: !!event.allowCustom },
        ],
      };
    case "$plan_required": {
      const plan = { id: event.id, plan: event.plan, summary: event.summary };
      return {
        ...state,
        pendingPlans: [...state.pendingPlans, Array.isArray(event.steps) ? { ...plan, steps: event.steps } : plan],
      };
    }
    case "$checkpoint_required":
      return {
        ...state,
        pendingCheckpoints: [
          ...state.pendingCheckpoints,
          {
            id: event.id,
            stepId: event.stepId,
            title: event.title,
            result: event.result,
            notes: event.notes,
            completed: event.completed,
            total: event.total,
          },
        ],
      };
    case "$revision_required":
      return {
        ...state,
        pendingRevisions: [
          ...state.pendingRevisions,
          { id: event.id, reason: event.reason, remainingSteps: asList(event.remainingSteps), summary: event.summary },
        ],
      };
    case "$step_completed": {
      const plan = state.activePlan;
      if (!plan) return state;
      const done = plan.completedStepIds.includes(event.stepId)
        ? plan.completedStepIds
        : [...plan.completedStepIds, event.stepId];
      return {
        ...state,
        activePlan: { ...plan, completedStepIds: done, stepResults: { ...plan.stepResults, [event.stepId]: event.result } },
      };
    }
    case "$plan_cleared":
      return {
        ...state,
        activePlan: null,
        pendingCheckpoints: emptied(state.pendingCheckpoints),
        pendingRevisions: emptied(state.pendingRevisions),
      };

    case "$sessions":
      return applySessions(state, event);
    case "$session_import_sources":
      return { ...state, externalImportSources: asList(event.apps) };
    case "$session_import_result": {
      const text = t("sidebarPanel.importResult", {
        imported: event.imported,
        skipped: event.skipped,
        failed: event.failed,
      });
      return { ...state, messages: [...state.messages, { kind: "status", text }] };
    }
    case "$mcp_specs":
      return { ...state, mcpSpecs: asList(event.specs), mcpBridged: !!event.bridged };
    case "$skills":
      return { ...state, skills: asList(event.items) };
    case "$ctx_breakdown": {
      const usage: UsageStats = { ...state.usage };
      if (typeof event.reservedTokens === "number") usage.reservedTokens = event.reservedTokens;
      if (typeof event.logTokens === "number") usage.liveLogTokens = event.logTokens;
      return { ...state, usage };
    }
    case "$memory": {
      const memory = asList<{ path: string }>(event.entries) as State["memory"];
      const open = state.memoryDetail;
      const memoryDetail = open && memory.some((e) => e.path === open.path) ? open : null;
      return { ...state, memory, memoryDetail };
    }
    case "$memory_detail":
      return { ...state, memoryDetail: event.detail };
    case "$jobs":
      return { ...state, jobs: asList(event.items) };
    case "$balance":
      return {
        ...state,
        balance: {
          currency: event.currency,
          total: event.total,
          isAvailable: event.isAvailable,
          infos: asList(event.balanceInfos),
        },
      };
    case "$qq_settings":
      return {
        ...state,
        qq: {
          appId: event.appId,
          appSecret: event.appSecret,
          sandbox: event.sandbox,
          enabled: event.enabled,
          configured: event.configured,
          runtimeState: event.runtimeState,
          lastError: event.lastError,
          appIdPreview: event.appIdPreview,
          access: event.access,
        },
      };
    case "$settings":
      return applySettings(state, event);
    case "$session_loaded":
      return applySessionLoaded(state, event);
    case "$session_empty":
      return appendError(withoutRestore(state), sessionEmptyText(event.name, event.sizeBytes), false);
    case "error":
      return endTurnWithError(state, event.message, event.recoverable === true);
    case "$error":
      // A session the restarted agent cannot load is reported here too: the restore is over.
      return endTurnWithError(withoutRestore(state), event.message, false);

    case "model.turn.started": {
      const hasMessage = state.messages.some((m) => m.kind === "assistant" && m.turn === event.turn);
      if (hasMessage) return { ...state, model: event.model };
      return {
        ...state,
        model: event.model,
        messages: [...state.messages, { kind: "assistant", turn: event.turn, segments: [], pending: true }],
      };
    }
    case "model.delta": {
      if (event.channel !== "content" && event.channel !== "reasoning") return state;
      const kind = event.channel === "content" ? "text" : "reasoning";
      const messages = mapAssistantsOfTurn(state.messages, event.turn, (m) => {
        const segments = appendTextSegment(m.segments, kind, event.text);
        return segments === m.segments ? m : { ...m, segments };
      });
      return messages === state.messages ? state : { ...state, messages };
    }
    case "model.final":
      return applyModelFinal(state, event);
    case "tool.preparing": {
      const now = Date.now();
      const messages = mapAssistantsOfTurn(state.messages, event.turn, (m) =>
        m.segments.some((s) => s.kind === "tool" && s.callId === event.callId)
          ? m
          : { ...m, segments: [...m.segments, newToolSegment(event.callId, event.name, "", now)] },
      );
      return messages === state.messages ? state : { ...state, messages };
    }
    case "tool.intent": {
      const now = Date.now();
      const sessionFiles = mergeSessionFiles(state.sessionFiles, extractToolFiles(event.name, event.args));
      const messages = mapAssistantsOfTurn(state.messages, event.turn, (m) => {
        if (!m.segments.some((s) => s.kind === "tool" && s.callId === event.callId)) {
          return { ...m, segments: [...m.segments, newToolSegment(event.callId, event.name, event.args, now)] };
        }
        const segments = m.segments.map((s) =>
          s.kind === "tool" && s.callId === event.callId ? { ...s, args: event.args } : s,
        );
        return { ...m, segments };
      });
      if (messages === state.messages && sessionFiles === state.sessionFiles) return state;
      return { ...state, messages, sessionFiles };
    }
    case "tool.result": {
      const now = Date.now();
      const messages = mapMessages(state.messages, (m) => {
        if (m.kind !== "assistant" || !m.segments.some((s) => s.kind === "tool" && s.callId === event.callId)) {
          return m;
        }
        const segments = m.segments.map((s) =>
          s.kind === "tool" && s.callId === event.callId
            ? { ...s, result: event.output, ok: event.ok, durationMs: now - s.startedAt }
            : s,
        );
        return { ...m, segments };
      });
      return messages === state.messages ? state : { ...state, messages };
    }

    case "$retry_result":
      return { ...state, retryText: event.text, retryNonce: state.retryNonce + 1 };
    case "$btw_result":
      return {
        ...state,
        busy: false,
        messages: [...state.messages, { kind: "status", text: `≫ btw\n${event.answer}` }],
      };
    case "warning":
      if (event.severity !== "high") return state;
      return {
        ...state,
        messages: [
          ...state.messages,
          { kind: "warning", id: `w-${event.id}`, text: event.text, severity: event.severity },
        ],
      };
    default:
      // `status`, the events the root consumes itself, and types this
      // interface does not know leave the state as it is.
      return state;
  }
}

function newToolSegment(callId: string, name: string, args: string, now: number): ToolSegment {
  return { kind: "tool", callId, name, args, startedAt: now };
}

/** An error card at the end of the conversation, with a fresh id. */
export function appendError(state: State, message: string, recoverable: boolean): State {
  return {
    ...state,
    messages: [...state.messages, { kind: "error", message, id: nextErrorId(), recoverable }],
  };
}

function endTurnWithError(state: State, message: string, recoverable: boolean): State {
  // An error ends the loop's turn, so no answer may keep streaming above the
  // error card. Approvals stay open until `$turn_complete` voids them.
  const settled = { ...state, messages: settleAssistants(state.messages), busy: false, activeSkill: null };
  return appendError(settled, message, recoverable);
}

function sessionEmptyText(name: string, sizeBytes: number): string {
  const size = sizeBytes === 0 ? "0 bytes" : `${sizeBytes} bytes, no valid entries`;
  return (
    `Session "${name}" loaded with no messages (${size}). ` +
    `The file ~/.veldrane/sessions/${name}.jsonl exists but couldn't be parsed — ` +
    `start a new chat or restore from .jsonl.bak if you have one.`
  );
}

function applyModelFinal(state: State, event: EventOf<"model.final">): State {
  const usage: ModelUsage = event.usage ?? {};
  // A count that is not a finite number of at least 0 (JSON's 1e400 reads as
  // Infinity) counts as not reported, and so does an addition that would pass
  // the largest number: either would keep the session's totals at Infinity or NaN.
  const hits = count(usage.prompt_cache_hit_tokens);
  const prompt = isCount(usage.prompt_tokens) ? usage.prompt_tokens : addTo(hits, count(usage.prompt_cache_miss_tokens));
  const misses = isCount(usage.prompt_cache_miss_tokens) ? usage.prompt_cache_miss_tokens : Math.max(0, prompt - hits);
  const reported = prompt > 0 || hits > 0 || misses > 0;
  const u = state.usage;
  const nextUsage: UsageStats = {
    ...u,
    totalCostUsd: addTo(u.totalCostUsd, num(event.costUsd)),
    totalPromptTokens: addTo(u.totalPromptTokens, prompt),
    totalCompletionTokens: addTo(u.totalCompletionTokens, count(usage.completion_tokens)),
    cacheHitTokens: addTo(u.cacheHitTokens, hits),
    cacheMissTokens: addTo(u.cacheMissTokens, misses),
    lastCallCacheHit: reported ? hits : u.lastCallCacheHit,
    lastCallCacheMiss: reported ? misses : u.lastCallCacheMiss,
  };
  // The turn goes on (more model calls may follow); only the message settles.
  return { ...state, usage: nextUsage, messages: settleAssistants(state.messages, event.turn) };
}

function isFiniteNumber(value: unknown): value is number {
  return typeof value === "number" && Number.isFinite(value);
}

function num(value: unknown): number {
  return isFiniteNumber(value) ? value : 0;
}

function isCount(value: unknown): value is number {
  return isFiniteNumber(value) && value >= 0;
}

function count(value: unknown): number {
  return isCount(value) ? value : 0;
}

/** `total + more`, or `total` where the sum would pass the largest number. */
function addTo(total: number, more: number): number {
  const sum = total + more;
  return Number.isFinite(sum) ? sum : total;
}

function applySettings(state: State, event: EventOf<"$settings">): State {
  const source = event as unknown as Record<string, unknown>;
  const fields: Record<string, unknown> = {};
  for (const name of SETTINGS_FIELD_NAMES) {
    if (source[name] !== undefined) fields[name] = source[name];
  }
  const settings = fields as unknown as Settings;
  const switched = state.settings !== null && state.settings.workspaceDir !== settings.workspaceDir;
  if (!switched) return { ...state, settings };
  // A new workspace starts a new conversation; the session name, a running
  // skill and the queue are the runtime's to settle.
  return {
    ...withoutPendingRequests(state),
    settings,
    busy: false,
    messages: emptied(state.messages),
    sessionFiles: emptied(state.sessionFiles),
    activePlan: null,
    usage: zeroUsage(),
    retryNonce: 0,
  };
}

function withoutRestore(state: State): State {
  return state.restoringSession === undefined ? state : { ...state, restoringSession: undefined };
}

/**
 * The agent may name the session the tab continues (`current`; null: none).
 * While the tab waits for a new agent, or a restore is under way, that agent
 * does not continue the tab's session yet, so its word is not taken.
 */
function applySessions(state: State, event: EventOf<"$sessions">): State {
  const next = { ...state, sessions: asList<State["sessions"][number]>(event.items) };
  const current = event.current;
  if (current === undefined || state.offline || state.restoringSession !== undefined) return next;
  if (typeof current === "string" && current !== "") return { ...next, currentSession: current };
  return current === null ? { ...next, currentSession: undefined } : next;
}

function applySessionLoaded(state: State, event: EventOf<"$session_loaded">): State {
  // A restarted agent continues the session the tab shows: the screen already
  // holds the conversation, with the interrupted answer and whatever waits in
  // the queue, so only the session's name is taken.
  if (state.restoringSession !== undefined && state.restoringSession === event.name) {
    return { ...state, currentSession: event.name, restoringSession: undefined };
  }
  const loaded = asList<LoadedMessage>(event.messages);
  const messages: ChatMessage[] = [];
  let sessionFiles: SessionFile[] = [];
  loaded.forEach((entry, i) => {
    if (entry.kind === "user") {
      messages.push({ kind: "user", text: entry.text, clientId: `c-loaded-${i}`, turn: i + 1 });
    } else if (entry.kind === "assistant") {
      const segments = asList<LoadedSegment>(entry.segments).map((s): AssistantSegment => {
        if (s.kind !== "tool") return s;
        sessionFiles = mergeSessionFiles(sessionFiles, extractToolFiles(s.name, s.args));
        return {
          kind: "tool",
          callId: s.callId,
          name: s.name,
          args: s.args,
          result: s.result,
          ok: s.ok,
          startedAt: 0,
          durationMs: 0,
        };
      });
      messages.push({ kind: "assistant", turn: entry.turn, segments, pending: false });
    }
  });
  const carry = event.carryover ?? ({} as Partial<typeof event.carryover>);
  const hit = num(carry.cacheHitTokens);
  const miss = num(carry.cacheMissTokens);
  return {
    ...withoutPendingRequests(state),
    busy: false,
    currentSession: event.name,
    restoringSession: undefined,
    messages,
    sessionFiles,
    activePlan: null,
    activeSkill: null,
    queuedSends: emptied(state.queuedSends),
    retryNonce: 0,
    usage: {
      ...zeroUsage(),
      totalCostUsd: num(carry.totalCostUsd),
      totalPromptTokens: hit + miss,
      totalCompletionTokens: num(carry.totalCompletionTokens),
      cacheHitTokens: hit,
      cacheMissTokens: miss,
    },
  };
}
