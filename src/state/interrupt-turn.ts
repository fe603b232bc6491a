// What a tab keeps when its agent ends under it: the answer that arrived so
// far (settled, marked as interrupted), the queue and the conversation. The
// agent's open approvals die with it: answering them would reach nobody, or
// a new agent that never asked.

import { settleAssistants } from "./message-list";
import { nextErrorId } from "./next-error-id";
import type { CancelledApproval, InterruptedMessage, State } from "./types";
import { withoutPendingRequests } from "./without-pending-requests";

function firstLine(text: string): string {
  return text.trim().split("\n", 1)[0] ?? "";
}

/** The open approval requests in the order the thread shows them. */
export function cancelledApprovals(state: State): CancelledApproval[] {
  return [
    ...state.pendingPlans.map((p): CancelledApproval => ({ kind: "plan", detail: p.summary || firstLine(p.plan) })),
    ...state.pendingCheckpoints.map((c): CancelledApproval => ({ kind: "checkpoint", detail: c.title || c.stepId })),
    ...state.pendingRevisions.map((r): CancelledApproval => ({ kind: "revision", detail: r.summary || r.reason })),
    ...state.pendingConfirms.map((c): CancelledApproval => ({ kind: "command", detail: c.command })),
    ...state.pendingPathAccess.map((p): CancelledApproval => ({ kind: p.intent === "write" ? "write" : "read", detail: p.path })),
    ...state.pendingChoices.map((c): CancelledApproval => ({ kind: "choice", detail: c.question })),
  ];
}

function lastUserText(state: State): string {
  for (let i = state.messages.length - 1; i >= 0; i--) {
    const m = state.messages[i];
    if (m.kind === "user") return m.text;
  }
  return "";
}

/**
 * The tab after its agent ended (`cause` "exit") or was stopped to be
 * restarted ("restart"). A tab already offline is left as it is: one outage
 * gets one mark, however many restarts it takes.
 */
export function interruptTurn(state: State, cause: InterruptedMessage["cause"]): State {
  if (state.offline) return state.restoringSession === undefined ? state : { ...state, restoringSession: undefined };
  const cancelled = cancelledApprovals(state);
  const text = state.busy ? lastUserText(state) : "";
  const next: State = {
    ...withoutPendingRequests(state),
    ready: false,
    busy: false,
    activeSkill: null,
    offline: true,
    restoringSession: undefined,
    messages: settleAssistants(state.messages),
  };
  if (!state.busy && cancelled.length === 0) return next;
  const mark: InterruptedMessage = { kind: "interrupted", id: nextErrorId(), text, cause, cancelled };
  return { ...next, messages: [...next.messages, mark] };
}
