// Desktop notifications: while the window is in the background the user hears
// of approvals that wait and of long tasks that finished. The decisions are
// pure; the platform (focus, permission, showing) is handed in.

import { t } from "../i18n";
import type { State } from "../state";

/** The open approvals of a tab, reduced to what a notification shows. */
export interface ApprovalSnapshot {
  confirms: readonly { id: number; command: string }[];
  pathAccess: readonly { id: number; path: string; intent: "read" | "write" }[];
  choices: readonly { id: number; question: string }[];
  plans: readonly { id: number; summary?: string; plan: string }[];
  checkpoints: readonly { id: number; title?: string; result: string }[];
  revisions: readonly { id: number; summary?: string; reason: string }[];
}

export interface DesktopNotification {
  kind: "approval" | "turn_complete";
  title: string;
  body: string;
}

/** A busy period shorter than this earns neither a toast nor a notification. */
export const COMPLETION_NOTIFY_MIN_MS = 15000;

export const EMPTY_APPROVAL_SNAPSHOT: ApprovalSnapshot = {
  confirms: [],
  pathAccess: [],
  choices: [],
  plans: [],
  checkpoints: [],
  revisions: [],
};

/**
 * The snapshot of a tab's state. The pending records already carry the fields
 * a notification reads, so the lists are taken as they are.
 */
export function approvalSnapshotOf(state: State): ApprovalSnapshot {
  return {
    confirms: state.pendingConfirms,
    pathAccess: state.pendingPathAccess,
    choices: state.pendingChoices,
    plans: state.pendingPlans,
    checkpoints: state.pendingCheckpoints,
    revisions: state.pendingRevisions,
  };
}

export function totalPending(snapshot: ApprovalSnapshot): number {
  return (
    snapshot.confirms.length +
    snapshot.pathAccess.length +
    snapshot.choices.length +
    snapshot.plans.length +
    snapshot.checkpoints.length +
    snapshot.revisions.length
  );
}

export function shouldShowCompletionToast(
  wasBusy: boolean,
  isBusy: boolean,
  busyDurationMs: number,
  focused: boolean,
): boolean {
  return focused && wasBusy && !isBusy && busyDurationMs >= COMPLETION_NOTIFY_MIN_MS;
}

function last<T>(list: readonly T[]): T {
  return list[list.length - 1];
}

/**
 * The newest open approval: the last entry of the first non-empty list, so an
 * open shell confirmation is named before a newer plan.
 */
function approvalNotification(s: ApprovalSnapshot): DesktopNotification | null {
  const approval = (title: string, body: string): DesktopNotification => ({ kind: "approval", title, body });
  if (s.confirms.length > 0) {
    return approval(t("notifications.approvalTitle"), t("notifications.commandBody", { command: last(s.confirms).command }));
  }
  if (s.pathAccess.length > 0) {
    const { path, intent } = last(s.pathAccess);
    const body = intent === "write" ? t("notifications.writeBody", { path }) : t("notifications.readBody", { path });
    return approval(t("notifications.approvalTitle"), body);
  }
  if (s.choices.length > 0) return approval(t("notifications.inputTitle"), last(s.choices).question);
  if (s.plans.length > 0) {
    const plan = last(s.plans);
    return approval(t("notifications.planApprovalTitle"), plan.summary || plan.plan);
  }
  if (s.checkpoints.length > 0) {
    const checkpoint = last(s.checkpoints);
    return approval(t("notifications.checkpointApprovalTitle"), checkpoint.title || checkpoint.result);
  }
  if (s.revisions.length > 0) {
    const revision = last(s.revisions);
    return approval(t("notifications.revisionTitle"), revision.summary || revision.reason);
  }
  return null;
}

/** What to notify about, approval first; nothing while the window has the focus. */
export function deriveDesktopNotifications(
  previous: ApprovalSnapshot,
  current: ApprovalSnapshot,
  wasBusy: boolean,
  isBusy: boolean,
  busyDurationMs: number,
  focused: boolean,
): DesktopNotification[] {
  if (focused) return [];
  const out: DesktopNotification[] = [];
  // Only a growing count is news: an answered or replaced request is not.
  if (totalPending(current) > totalPending(previous)) {
    const approval = approvalNotification(current);
    if (approval) out.push(approval);
  }
  if (wasBusy && !isBusy && busyDurationMs >= COMPLETION_NOTIFY_MIN_MS) {
    out.push({
      kind: "turn_complete",
      title: t("notifications.turnCompleteTitle"),
      body: t("notifications.turnCompleteBody"),
    });
  }
  return out;
}

export type NotificationPermission = "default" | "denied" | "granted";

/** The platform's side of a notification; each may fail. */
export interface NotificationPlatform {
  isWindowFocused(): Promise<boolean>;
  isPermissionGranted(): Promise<boolean>;
  requestPermission(): Promise<NotificationPermission | string>;
  sendNotification(notification: { title: string; body: string }): void | Promise<void>;
}

/** Whether permission was already asked for; one per program run. */
export interface PermissionRequestMark {
  requested: boolean;
}

const programPermissionMark: PermissionRequestMark = { requested: false };

async function answerOr<T>(query: () => Promise<T>, fallback: T): Promise<T> {
  try {
    return await query();
  } catch {
    return fallback;
  }
}

/**
 * Shows the notifications while the window is in the background, asking for
 * permission at most once per program run: after a refusal nothing is shown
 * until the program restarts.
 */
export async function dispatchDesktopNotifications(
  notifications: readonly DesktopNotification[],
  platform: NotificationPlatform,
  mark: PermissionRequestMark = programPermissionMark,
): Promise<void> {
  if (notifications.length === 0) return;
  // A failing focus query counts as focused: better silent than noisy.
  if (await answerOr(() => platform.isWindowFocused(), true)) return;
  let granted = await answerOr(() => platform.isPermissionGranted(), false);
  if (!granted && !mark.requested) {
    // Marked before the await so two tabs notifying at once ask only once.
    mark.requested = true;
    granted = (await answerOr(() => platform.requestPermission(), "denied")) === "granted";
  }
  if (!granted) return;
  for (const n of notifications) {
    try {
      await platform.sendNotification({ title: n.title, body: n.body });
    } catch (error) {
      console.error("notification failed", error);
    }
  }
}

/** What a tab remembers between evaluations. */
export interface NotificationMemory {
  snapshot: ApprovalSnapshot;
  busy: boolean;
  /** When the current busy period began; null while idle. */
  busySince: number | null;
}

export const INITIAL_NOTIFICATION_MEMORY: NotificationMemory = {
  snapshot: EMPTY_APPROVAL_SNAPSHOT,
  busy: false,
  busySince: null,
};

export interface NotificationStep {
  previous: ApprovalSnapshot;
  wasBusy: boolean;
  /** The length of a busy period that has just ended, else 0. */
  busyDurationMs: number;
  memory: NotificationMemory;
}

/** One evaluation's bookkeeping: what changed since last time, and the memory for next time. */
export function advanceNotificationMemory(
  memory: NotificationMemory,
  snapshot: ApprovalSnapshot,
  busy: boolean,
  now: number,
): NotificationStep {
  const ended = memory.busy && !busy;
  const busyDurationMs = ended && memory.busySince !== null ? now - memory.busySince : 0;
  const busySince = busy ? (memory.busySince ?? now) : null;
  return {
    previous: memory.snapshot,
    wasBusy: memory.busy,
    busyDurationMs,
    memory: { snapshot, busy, busySince },
  };
}
