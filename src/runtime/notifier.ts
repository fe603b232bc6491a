// One tab's share of desktop notifications: it remembers the approvals and the
// busy period seen last time, and on each change decides whether the user
// should hear about it.

import { t } from "../i18n";
import {
  advanceNotificationMemory,
  approvalSnapshotOf,
  COMPLETION_NOTIFY_MIN_MS,
  deriveDesktopNotifications,
  dispatchDesktopNotifications,
  INITIAL_NOTIFICATION_MEMORY,
  shouldShowCompletionToast,
  totalPending,
  type ApprovalSnapshot,
  type NotificationMemory,
  type NotificationPlatform,
  type PermissionRequestMark,
} from "./notifications";
import type { State } from "../state";

export const TASK_COMPLETE_TOAST_MS = 2400;

export interface TabNotifierDeps {
  platform: NotificationPlatform;
  flashToast: (text: string, yolo?: boolean, durationMs?: number) => void;
  now: () => number;
  /** The program-wide permission mark; tests pass their own. */
  permissionMark?: PermissionRequestMark;
}

function sameLists(a: ApprovalSnapshot, b: ApprovalSnapshot): boolean {
  return (
    a.confirms === b.confirms &&
    a.pathAccess === b.pathAccess &&
    a.choices === b.choices &&
    a.plans === b.plans &&
    a.checkpoints === b.checkpoints &&
    a.revisions === b.revisions
  );
}

export class TabNotifier {
  private memory: NotificationMemory = INITIAL_NOTIFICATION_MEMORY;
  private started = false;

  constructor(private readonly deps: TabNotifierDeps) {}

  /** Runs once at start and then whenever the busy flag or an approval list changed. */
  evaluate(state: State): void {
    const snapshot = approvalSnapshotOf(state);
    if (this.started && state.busy === this.memory.busy && sameLists(snapshot, this.memory.snapshot)) return;
    this.started = true;
    const step = advanceNotificationMemory(this.memory, snapshot, state.busy, this.deps.now());
    this.memory = step.memory;

    // Most changes can produce nothing; only those that might are worth asking the window about.
    // A turn cut short by the agent's end is no completed task.
    const turnEnded = step.wasBusy && !state.busy && !state.offline && step.busyDurationMs >= COMPLETION_NOTIFY_MIN_MS;
    const approvalAdded = totalPending(snapshot) > totalPending(step.previous);
    if (!turnEnded && !approvalAdded) return;

    const { platform, flashToast } = this.deps;
    // Each evaluation keeps its own values, so a late answer applies to the change that asked.
    void platform
      .isWindowFocused()
      .catch(() => true)
      .then((focused) => {
        if (shouldShowCompletionToast(step.wasBusy, state.busy, step.busyDurationMs, focused)) {
          flashToast(t("app.toast.taskComplete"), false, TASK_COMPLETE_TOAST_MS);
        }
        const notifications = deriveDesktopNotifications(
          step.previous,
          snapshot,
          step.wasBusy,
          state.busy,
          step.busyDurationMs,
          focused,
        );
        return dispatchDesktopNotifications(
          notifications,
          {
            isWindowFocused: async () => focused,
            isPermissionGranted: () => platform.isPermissionGranted(),
            requestPermission: () => platform.requestPermission(),
            sendNotification: (n) => platform.sendNotification(n),
          },
          this.deps.permissionMark,
        );
      })
      .catch((error: unknown) => console.error("notification failed", error));
  }
}
