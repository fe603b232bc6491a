// How one action of a tab changes its state. Pure apart from the clock (error
// ids); every part an action does not touch is passed on as the same object.

import { applyDeltaBatch } from "./apply-delta-batch";
import { appendError, applyIncoming } from "./apply-incoming";
import { interruptTurn } from "./interrupt-turn";
import { emptied, mapMessages, without } from "./message-list";
import { withoutPendingRequests } from "./without-pending-requests";
import { nextMessageTurn } from "./next-message-turn";
import { mergeSettings, sanitizeSettingsPatch } from "./sanitize-settings-patch";
import type { Action, State } from "./types";
import { zeroUsage } from "./zero-usage";

export function reduce(state: State, action: Action): State {
  switch (action.t) {
    case "send_user":
      return {
        ...state,
        busy: true,
        messages: [
          ...state.messages,
          { kind: "user", text: action.text, clientId: action.clientId, turn: nextMessageTurn(state.messages) },
        ],
      };
    case "start_skill": {
      const text = action.args ? `/${action.skill.name} ${action.args}` : `/${action.skill.name}`;
      return {
        ...state,
        busy: true,
        activeSkill: action.skill,
        messages: [
          ...state.messages,
          {
            kind: "user",
            text,
            clientId: action.clientId,
            turn: nextMessageTurn(state.messages),
            skill: action.skill,
          },
        ],
      };
    }
    case "incoming":
      return applyIncoming(state, action.event);
    case "batch_delta":
      return applyDeltaBatch(state, action.items);
    case "rpc_exit": {
      // The queue stays: what was typed goes out once a new agent is ready.
      if (state.offline) return interruptTurn(state, "exit");
      return appendError(interruptTurn(state, "exit"), `veldrane exited (code ${action.code ?? "?"})`, false);
    }
    case "agent_stopped":
      return interruptTurn(state, "restart");
    case "restore_session":
      return state.restoringSession === action.name ? state : { ...state, restoringSession: action.name };
    case "retry_interrupted": {
      const messages = mapMessages(state.messages, (m) =>
        m.kind === "interrupted" && m.id === action.id && !m.retried ? { ...m, retried: true } : m,
      );
      return messages === state.messages ? state : { ...state, messages };
    }
    case "clear":
      return {
        ...withoutPendingRequests(state),
        busy: false,
        currentSession: undefined,
        messages: emptied(state.messages),
        activePlan: null,
        usage: zeroUsage(),
        sessionFiles: emptied(state.sessionFiles),
        queuedSends: emptied(state.queuedSends),
        activeSkill: null,
        retryNonce: 0,
        restoringSession: undefined,
      };
    case "resolve_confirm":
      return withList(state, "pendingConfirms", without(state.pendingConfirms, (r) => r.id === action.id));
    case "resolve_path_access":
      return withList(state, "pendingPathAccess", without(state.pendingPathAccess, (r) => r.id === action.id));
    case "resolve_choice":
      return withList(state, "pendingChoices", without(state.pendingChoices, (r) => r.id === action.id));
    case "resolve_checkpoint":
      return withList(state, "pendingCheckpoints", without(state.pendingCheckpoints, (r) => r.id === action.id));
    case "resolve_plan": {
      const plan = state.pendingPlans.find((p) => p.id === action.id);
      if (!plan) return state;
      const pendingPlans = state.pendingPlans.filter((p) => p !== plan);
      if (action.verdict.type !== "approve") return { ...state, pendingPlans };
      return {
        ...state,
        pendingPlans,
        activePlan: {
          plan: plan.plan,
          summary: plan.summary,
          steps: plan.steps ?? [],
          completedStepIds: [],
          stepResults: {},
        },
      };
    }
    case "resolve_revision": {
      const revision = state.pendingRevisions.find((r) => r.id === action.id);
      if (!revision) return state;
      const pendingRevisions = state.pendingRevisions.filter((r) => r !== revision);
      const plan = state.activePlan;
      if (action.verdict.type !== "accepted" || !plan) return { ...state, pendingRevisions };
      const done = new Set(plan.completedStepIds);
      const steps = [...plan.steps.filter((s) => done.has(s.id)), ...revision.remainingSteps];
      return { ...state, pendingRevisions, activePlan: { ...plan, steps } };
    }
    case "dismiss_plan":
      return state.activePlan === null ? state : { ...state, activePlan: null };
    case "dismiss_error": {
      const messages = without(state.messages, (m) => m.kind === "error" && m.id === action.id);
      return messages === state.messages ? state : { ...state, messages };
    }
    case "mention_results":
      return { ...state, mentionResults: action.results };
    case "mention_preview":
      return { ...state, mentionPreview: action.preview };
    case "enqueue_send":
      return { ...state, queuedSends: [...state.queuedSends, action.text] };
    case "dequeue_send": {
      const i = action.index;
      if (!Number.isInteger(i) || i < 0 || i >= state.queuedSends.length) return state;
      return { ...state, queuedSends: state.queuedSends.filter((_, k) => k !== i) };
    }
    case "shift_queued_send":
      return state.queuedSends.length === 0 ? state : { ...state, queuedSends: state.queuedSends.slice(1) };
    case "settings_patch":
      if (state.settings === null) return state;
      return { ...state, settings: mergeSettings(state.settings, sanitizeSettingsPatch(action.patch)) };
    case "push_status":
      return { ...state, messages: [...state.messages, { kind: "status", text: action.text }] };
    default: {
      // A new action type must be handled above; at run time an unknown one changes nothing.
      const unknown: never = action;
      void unknown;
      return state;
    }
  }
}

function withList<K extends keyof State>(state: State, key: K, list: State[K]): State {
  return list === state[key] ? state : { ...state, [key]: list };
}
