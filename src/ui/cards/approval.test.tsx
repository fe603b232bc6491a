import { describe, expect, it, vi } from "vitest";
import { fireEvent, render, screen } from "@testing-library/react";
import type { ReactElement } from "react";
import type { ApprovalPrompt } from "../../protocol";
import type { ActivePlan, PendingPathAccess } from "../../state";
import { prompt, steps } from "../../test-support/state-fixtures";
import {
  CheckpointApprovalCard,
  ChoiceApprovalCard,
  ConfirmApprovalCard,
  mapTone,
  PathAccessApprovalCard,
  PlanApprovalCard,
  RevisionApprovalCard,
} from "./approval";
import { activePlanToTaskSteps, ActivePlanTaskCard, PlanBanner } from "./plan";

const shellPrompt: ApprovalPrompt = {
  ...prompt,
  tone: "error",
  preview: "npm run build",
  data: { prefix: "npm run" },
  actions: [
    { kind: "allow_once", label: "Run once" },
    { kind: "reject", label: "No" },
    { kind: "allow_always", label: "Always npm run" },
  ],
};

const pathRequest = (p: Partial<ApprovalPrompt> = {}): PendingPathAccess => ({
  id: 4,
  path: "/etc/hosts",
  intent: "read",
  toolName: "read_file",
  sandboxRoot: "/w",
  allowPrefix: "/etc",
  prompt: { kind: "path", tone: "warn", title: "Read outside", subtitle: "/etc/hosts", actions: [], ...p },
});

const buttonLabels = () => Array.from(document.querySelectorAll(".approval-foot button"), (b) => b.textContent);

describe("answers", () => {
  it.each<[string, (answer: () => void) => ReactElement, string, unknown[]]>([
    ["plan approve", (a) => <PlanApprovalCard plan={{ id: 3, plan: "p" }} onAnswer={a} />, "Approve", [3, { type: "approve" }]],
    ["plan cancel", (a) => <PlanApprovalCard plan={{ id: 3, plan: "p" }} onAnswer={a} />, "Cancel", [3, { type: "cancel" }]],
    ["plan refine", (a) => <PlanApprovalCard plan={{ id: 3, plan: "p" }} onAnswer={a} />, "Refine", [3, { type: "refine" }]],
    ...(["Continue", "Stop", "Revise"] as const).map(
      (label): [string, (answer: () => void) => ReactElement, string, unknown[]] => [
        `checkpoint ${label}`,
        (a) => <CheckpointApprovalCard checkpoint={{ id: 5, stepId: "s1", result: "r", completed: 1, total: 3 }} onAnswer={a} />,
        label,
        [5, { type: label.toLowerCase() }],
      ],
    ),
    ["revision accept", (a) => <RevisionApprovalCard revision={{ id: 6, reason: "r", remainingSteps: [] }} onAnswer={a} />, "Approve rewrite", [6, { type: "accepted" }]],
    ["revision keep", (a) => <RevisionApprovalCard revision={{ id: 6, reason: "r", remainingSteps: [] }} onAnswer={a} />, "Keep original", [6, { type: "rejected" }]],
    ["confirm once", (a) => <ConfirmApprovalCard confirm={{ id: 8, kind: "run_command", command: "npm run build", prompt: shellPrompt }} onAnswer={a} />, "Run once", [8, { type: "run_once" }]],
    ["confirm deny", (a) => <ConfirmApprovalCard confirm={{ id: 8, kind: "run_command", command: "npm run build", prompt: shellPrompt }} onAnswer={a} />, "No", [8, { type: "deny" }]],
    ["confirm always", (a) => <ConfirmApprovalCard confirm={{ id: 8, kind: "run_command", command: "npm run build", prompt: shellPrompt }} onAnswer={a} />, "Always npm run", [8, { type: "always_allow", prefix: "npm run" }]],
    ["confirm always, no prefix", (a) => <ConfirmApprovalCard confirm={{ id: 8, kind: "run_command", command: "x", prompt }} onAnswer={a} />, 'Always allow ""', [8, { type: "always_allow", prefix: "" }]],
    ["path read", (a) => <PathAccessApprovalCard request={pathRequest()} onAnswer={a} />, "Allow read", [4, { type: "run_once" }]],
    ["path reject", (a) => <PathAccessApprovalCard request={pathRequest()} onAnswer={a} />, "Reject", [4, { type: "deny" }]],
    ["path always", (a) => <PathAccessApprovalCard request={pathRequest({ data: { prefix: "/etc/" } })} onAnswer={a} />, "Always allow /etc/", [4, { type: "always_allow", prefix: "/etc/" }]],
    ["choice pick", (a) => <ChoiceApprovalCard choice={{ id: 9, question: "Which?", options: [{ id: "ts", title: "TypeScript" }, { id: "py", title: "Python", summary: "quick" }], allowCustom: true }} onAnswer={a} />, "Python quick", [9, { type: "pick", optionId: "py" }]],
    ["choice cancel", (a) => <ChoiceApprovalCard choice={{ id: 9, question: "Which?", options: [], allowCustom: false }} onAnswer={a} />, "Cancel", [9, { type: "cancel" }]],
  ])("%s", (_name, card, label, args) => {
    const answer = vi.fn();
    render(card(answer));
    fireEvent.click(screen.getByRole("button", { name: label }));
    expect(answer).toHaveBeenCalledExactlyOnceWith(...args);
  });
});

describe("labels and fallbacks", () => {
  it("a command confirmation without actions, data or preview uses the built-in labels and the subtitle", () => {
    render(<ConfirmApprovalCard confirm={{ id: 1, kind: "run_command", command: "npm test", prompt }} onAnswer={() => {}} />);
    expect(buttonLabels()).toEqual(["Execute", "Reject", 'Always allow ""']);
    expect(document.querySelector(".approval-preview")?.textContent).toBe("$ npm test");
    expect(document.querySelector(".approval-meta")?.textContent).toBe("risk · medium · run_command");
  });

  it.each([
    [{ data: { intent: "write" as const } }, "Allow write", "risk · medium · write"],
    [{}, "Allow read", "risk · medium · read"],
  ])("path access %j offers %s", (p, primary, meta) => {
    render(<PathAccessApprovalCard request={pathRequest({ ...p, meta: { sandboxRoot: "/w" } })} onAnswer={() => {}} />);
    expect(buttonLabels()[0]).toBe(primary);
    expect(document.querySelector(".approval-meta")?.textContent).toBe(meta);
    expect(document.querySelector(".approval-root")?.textContent).toBe("workspace: /w");
  });

  it.each([
    ["error", "danger"],
    ["accent", "brand"],
    ["warn", "warn"],
    ["ok", "ok"],
    ["something else", "info"],
  ])("prompt tone %s is drawn as %s", (tone, mapped) => {
    expect(mapTone(tone)).toBe(mapped);
  });

  it("a plan without steps has no sub line; with steps it counts them", () => {
    const { rerender } = render(<PlanApprovalCard plan={{ id: 2, plan: "do it" }} onAnswer={() => {}} />);
    expect(document.querySelector(".approval-sub")).toBeNull();
    expect(document.querySelector(".approval-meta")?.textContent).toBe("plan/#2");
    rerender(<PlanApprovalCard plan={{ id: 2, plan: "do it", steps: steps("a", "b") }} onAnswer={() => {}} />);
    expect(document.querySelector(".approval-sub")?.textContent).toBe("2 step(s)");
  });

  it("a checkpoint without a title is named by its progress", () => {
    render(<CheckpointApprovalCard checkpoint={{ id: 1, stepId: "s2", result: "r", completed: 2, total: 4 }} onAnswer={() => {}} />);
    expect(document.querySelector(".approval-title")?.textContent).toBe("step 2 / 4 complete");
    expect(document.querySelector(".approval-sub")?.textContent).toBe("checkpoint · 2 / 4");
    expect(document.querySelector(".approval-meta")?.textContent).toBe("checkpoint · s2");
  });

  it("a revision shows each step's risk in its tone", () => {
    const remaining = [
      { id: "a", title: "A", action: "x", risk: "high" as const },
      { id: "b", title: "B", action: "x", risk: "med" as const },
      { id: "c", title: "C", action: "x", risk: "low" as const },
      { id: "d", title: "D", action: "x" },
    ];
    render(<RevisionApprovalCard revision={{ id: 1, reason: "why", remainingSteps: remaining }} onAnswer={() => {}} />);
    expect(Array.from(document.querySelectorAll(".approval-risk"), (r) => [r.textContent, r.getAttribute("data-risk")])).toEqual([
      [" [high]", "high"],
      [" [med]", "med"],
      [" [low]", "low"],
    ]);
    expect(document.querySelector(".approval-sub")?.textContent).toBe("Keep 4 remaining step(s)");
    expect(buttonLabels()).toEqual(["Approve rewrite", "Keep original"]);
  });

  it("a choice offers only Cancel in its foot, never a free-text answer", () => {
    render(<ChoiceApprovalCard choice={{ id: 9, question: "Which?", options: [{ id: "a", title: "A" }], allowCustom: true }} onAnswer={() => {}} />);
    expect(buttonLabels()).toEqual(["Cancel"]);
    expect(document.querySelector("input, textarea")).toBeNull();
  });
});

describe("running plan", () => {
  const plan = (completed: string[], ids = ["a", "b", "c", "d"]): ActivePlan => ({
    plan: "Ship it",
    summary: "four steps",
    steps: steps(...ids),
    completedStepIds: completed,
    stepResults: {},
  });

  it("a plan without steps reads step 1 of 1 with an empty bar, and its task card 0/0", () => {
    render(
      <>
        <PlanBanner plan={plan([], [])} busy={false} onCollapse={() => {}} />
        <ActivePlanTaskCard plan={plan([], [])} />
      </>,
    );
    expect(document.querySelector(".plan-banner-title")?.textContent).toBe("Plan running · step 1 / 1");
    expect(screen.getByRole("progressbar").getAttribute("aria-valuenow")).toBe("0");
    expect(document.querySelector(".task-count")?.textContent).toBe("0/0");
    expect(document.querySelectorAll(".task-row")).toHaveLength(0);
  });

  it("steps completed out of order: the banner names the first open step, the card marks only index = done count as running", () => {
    const p = plan(["a", "c"]);
    render(<PlanBanner plan={p} busy={false} onCollapse={() => {}} />);
    expect(document.querySelector(".plan-banner-title")?.textContent).toBe("Plan running · step 3 / 4 — step b");
    expect(activePlanToTaskSteps(p).map((s) => s.state)).toEqual(["done", "queued", "done", "queued"]);
    expect(activePlanToTaskSteps(plan(["a"])).map((s) => s.state)).toEqual(["done", "running", "queued", "queued"]);
  });

  it("offers Collapse only while the tab is not busy", () => {
    const collapse = vi.fn();
    const { rerender } = render(<PlanBanner plan={plan([])} busy onCollapse={collapse} />);
    expect(screen.queryByRole("button", { name: "Collapse" })).toBeNull();
    rerender(<PlanBanner plan={plan([])} busy={false} onCollapse={collapse} />);
    fireEvent.click(screen.getByRole("button", { name: "Collapse" }));
    expect(collapse).toHaveBeenCalledOnce();
  });
});
