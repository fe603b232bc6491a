import { beforeAll, describe, expect, it, vi } from "vitest";
import { setLang } from "../i18n";
import {
  advanceNotificationMemory,
  deriveDesktopNotifications,
  dispatchDesktopNotifications,
  EMPTY_APPROVAL_SNAPSHOT,
  INITIAL_NOTIFICATION_MEMORY,
  shouldShowCompletionToast,
  totalPending,
  type ApprovalSnapshot,
  type DesktopNotification,
  type NotificationPlatform,
} from "./notifications";

beforeAll(() => setLang("en"));

const snap = (lists: Partial<ApprovalSnapshot>): ApprovalSnapshot => ({ ...EMPTY_APPROVAL_SNAPSHOT, ...lists });
const confirm = (id: number, command: string) => ({ id, command });
const DONE: DesktopNotification = {
  kind: "turn_complete",
  title: "Veldrane task complete",
  body: "The current task finished and is ready for review.",
};
const approval = (title: string, body: string): DesktopNotification => ({ kind: "approval", title, body });

describe("shouldShowCompletionToast", () => {
  it.each([
    [true, false, 20000, true, true],
    [true, false, 15000, true, true],
    [true, false, 14999, true, false],
    [true, false, 20000, false, false],
    [false, false, 20000, true, false],
    [true, true, 20000, true, false],
  ])("was %s, is %s, %i ms, focused %s → %s", (was, is, ms, focused, expected) => {
    expect(shouldShowCompletionToast(was, is, ms, focused)).toBe(expected);
  });
});

describe("deriveDesktopNotifications", () => {
  const none = EMPTY_APPROVAL_SNAPSHOT;
  it.each<[string, ApprovalSnapshot, ApprovalSnapshot, boolean, boolean, number, boolean, DesktopNotification[]]>([
    ["focused: nothing, whatever happened", none, snap({ confirms: [confirm(1, "ls")] }), true, false, 20000, true, []],
    ["unfocused 20 s turn: one completion", none, none, true, false, 20000, false, [DONE]],
    ["unfocused 10 s turn: nothing", none, none, true, false, 10000, false, []],
    ["a shell confirmation", none, snap({ confirms: [confirm(1, "npm test")] }), true, true, 0, false, [approval("Veldrane is waiting for approval", "Command: npm test")]],
    ["an answered approval (count falls)", snap({ confirms: [confirm(1, "a")] }), none, true, true, 0, false, []],
    ["a replaced approval (count stays)", snap({ confirms: [confirm(1, "a")] }), snap({ choices: [{ id: 2, question: "Which?" }] }), true, true, 0, false, []],
    [
      "approval and a long turn end in one update: approval first",
      none,
      snap({ plans: [{ id: 1, plan: "1. do it" }] }),
      true,
      false,
      16000,
      false,
      [approval("Veldrane is waiting for plan approval", "1. do it"), DONE],
    ],
    [
      "an open confirmation is named before a newer plan",
      snap({ confirms: [confirm(1, "old")] }),
      snap({ confirms: [confirm(1, "old")], plans: [{ id: 2, plan: "p", summary: "Plan summary" }] }),
      true,
      true,
      0,
      false,
      [approval("Veldrane is waiting for approval", "Command: old")],
    ],
    ["a write request", none, snap({ pathAccess: [{ id: 1, path: "/etc/x", intent: "write" }] }), true, true, 0, false, [approval("Veldrane is waiting for approval", "Write: /etc/x")]],
    ["a read request", none, snap({ pathAccess: [{ id: 1, path: "/etc/x", intent: "read" }] }), true, true, 0, false, [approval("Veldrane is waiting for approval", "Read: /etc/x")]],
    ["a choice", none, snap({ choices: [{ id: 1, question: "Which DB?" }] }), true, true, 0, false, [approval("Veldrane is waiting for input", "Which DB?")]],
    ["a plan with a summary", none, snap({ plans: [{ id: 1, plan: "long", summary: "Short" }] }), true, true, 0, false, [approval("Veldrane is waiting for plan approval", "Short")]],
    ["a checkpoint without title", none, snap({ checkpoints: [{ id: 1, result: "step 1 done" }] }), true, true, 0, false, [approval("Veldrane is waiting for checkpoint approval", "step 1 done")]],
    ["a checkpoint with title", none, snap({ checkpoints: [{ id: 1, title: "Tests", result: "ok" }] }), true, true, 0, false, [approval("Veldrane is waiting for checkpoint approval", "Tests")]],
    ["a revision", none, snap({ revisions: [{ id: 1, reason: "scope grew" }] }), true, true, 0, false, [approval("Veldrane proposed a plan revision", "scope grew")]],
    [
      "the newest of a list is named",
      snap({ confirms: [confirm(1, "first")] }),
      snap({ confirms: [confirm(1, "first"), confirm(2, "second")] }),
      true,
      true,
      0,
      false,
      [approval("Veldrane is waiting for approval", "Command: second")],
    ],
  ])("%s", (_, prev, cur, was, is, ms, focused, expected) => {
    expect(deriveDesktopNotifications(prev, cur, was, is, ms, focused)).toEqual(expected);
  });

  it("totalPending counts all six lists", () => {
    const s = snap({
      confirms: [confirm(1, "a")],
      pathAccess: [{ id: 1, path: "p", intent: "read" }],
      choices: [{ id: 1, question: "q" }],
      plans: [{ id: 1, plan: "p" }],
      checkpoints: [{ id: 1, result: "r" }],
      revisions: [{ id: 1, reason: "r" }, { id: 2, reason: "s" }],
    });
    expect(totalPending(s)).toBe(7);
  });
});

describe("advanceNotificationMemory", () => {
  it("measures a busy period from its first busy evaluation to its end", () => {
    const a = advanceNotificationMemory(INITIAL_NOTIFICATION_MEMORY, EMPTY_APPROVAL_SNAPSHOT, true, 1000);
    expect(a).toMatchObject({ wasBusy: false, busyDurationMs: 0, memory: { busy: true, busySince: 1000 } });
    const b = advanceNotificationMemory(a.memory, EMPTY_APPROVAL_SNAPSHOT, true, 5000);
    expect(b.memory.busySince).toBe(1000);
    const c = advanceNotificationMemory(b.memory, EMPTY_APPROVAL_SNAPSHOT, false, 21000);
    expect(c).toMatchObject({ wasBusy: true, busyDurationMs: 20000, memory: { busy: false, busySince: null } });
  });
});

function platform(overrides: Partial<NotificationPlatform> = {}) {
  const sent: { title: string; body: string }[] = [];
  const requestPermission = vi.fn(async () => "granted");
  const p: NotificationPlatform = {
    isWindowFocused: async () => false,
    isPermissionGranted: async () => true,
    requestPermission,
    sendNotification: (n) => {
      sent.push(n);
    },
    ...overrides,
  };
  return { p, sent, requestPermission: (overrides.requestPermission as typeof requestPermission) ?? requestPermission };
}

describe("dispatchDesktopNotifications", () => {
  const two = [approval("A", "a"), DONE];

  it("shows each notification in order when unfocused and permitted", async () => {
    const { p, sent } = platform();
    await dispatchDesktopNotifications(two, p, { requested: false });
    expect(sent).toEqual([{ title: "A", body: "a" }, { title: DONE.title, body: DONE.body }]);
  });

  it.each<[string, Partial<NotificationPlatform>]>([
    ["focused", { isWindowFocused: async () => true }],
    ["a failing focus query counts as focused", { isWindowFocused: async () => Promise.reject("no window") }],
  ])("shows nothing when %s", async (_, overrides) => {
    const { p, sent } = platform(overrides);
    await dispatchDesktopNotifications(two, p, { requested: false });
    expect(sent).toEqual([]);
  });

  it("asks once per program run; a refusal keeps it silent without asking again", async () => {
    const requestPermission = vi.fn(async () => "denied");
    const { p, sent } = platform({ isPermissionGranted: async () => false, requestPermission });
    const mark = { requested: false };
    await dispatchDesktopNotifications(two, p, mark);
    await dispatchDesktopNotifications(two, p, mark);
    expect(requestPermission).toHaveBeenCalledTimes(1);
    expect(sent).toEqual([]);
  });

  it("two tabs notifying at the same moment ask once", async () => {
    let answer: (v: string) => void = () => {};
    const requestPermission = vi.fn(() => new Promise<string>((resolve) => (answer = resolve)));
    const { p, sent } = platform({ isPermissionGranted: async () => false, requestPermission });
    const mark = { requested: false };
    const first = dispatchDesktopNotifications([approval("A", "a")], p, mark);
    const second = dispatchDesktopNotifications([approval("B", "b")], p, mark);
    await vi.waitFor(() => expect(requestPermission).toHaveBeenCalled());
    answer("granted");
    await Promise.all([first, second]);
    expect(requestPermission).toHaveBeenCalledTimes(1);
    expect(sent).toEqual([{ title: "A", body: "a" }]);
  });

  it.each<[string, Partial<NotificationPlatform>, number]>([
    ["a granted request shows", { isPermissionGranted: async () => false, requestPermission: async () => "granted" }, 1],
    ["'default' is not a grant", { isPermissionGranted: async () => false, requestPermission: async () => "default" }, 0],
    ["a failing request counts as denied", { isPermissionGranted: async () => false, requestPermission: async () => Promise.reject("x") }, 0],
    ["a failing permission query asks", { isPermissionGranted: async () => Promise.reject("x"), requestPermission: async () => "granted" }, 1],
  ])("%s", async (_, overrides, shown) => {
    const { p, sent } = platform(overrides);
    await dispatchDesktopNotifications([approval("A", "a")], p, { requested: false });
    expect(sent).toHaveLength(shown);
  });

  it("nothing to show asks nothing", async () => {
    const isWindowFocused = vi.fn(async () => false);
    const { p } = platform({ isWindowFocused });
    await dispatchDesktopNotifications([], p, { requested: false });
    expect(isWindowFocused).not.toHaveBeenCalled();
  });
});
