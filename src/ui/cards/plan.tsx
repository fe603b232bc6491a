// The running plan at the top of the thread: a banner with the current step
// and progress, and the task card listing every step with its state.
import { memo, type ReactNode } from "react";
import { ListChecks } from "lucide-react";
import { t, useLang } from "../../i18n";
import type { ActivePlan } from "../../state";
import { breathe, useBeat } from "../../appearance/beat";
import "./approval.css";

export type TaskStepState = "queued" | "running" | "done" | "failed" | "blocked" | "skipped";

export interface TaskStepView {
  n: string;
  state: TaskStepState;
  label: string;
  hint?: string;
  durationLabel?: string;
}

/** A plan's progress: its step total (at least 1), completed count and the first step not yet done. */
export function planProgress(plan: ActivePlan) {
  const total = plan.steps.length || 1;
  const done = plan.completedStepIds.length;
  const completed = new Set(plan.completedStepIds);
  const current = plan.steps.find((s) => !completed.has(s.id));
  return { total, done, current, step: Math.min(done + 1, total), percent: Math.min(100, (done / total) * 100) };
}

/**
 * The plan's steps as task rows. Only the step whose index equals the number
 * of completed steps counts as running, so steps completed out of order keep
 * their own marks.
 */
export function activePlanToTaskSteps(plan: ActivePlan): TaskStepView[] {
  const completed = new Set(plan.completedStepIds);
  const doneCount = plan.completedStepIds.length;
  return plan.steps.map((step, i) => ({
    n: String(i + 1),
    state: completed.has(step.id) ? "done" : i === doneCount ? "running" : "queued",
    label: step.title,
    hint: step.action,
  }));
}

export const PlanBanner = memo(function PlanBanner({
  plan,
  busy,
  onCollapse,
}: {
  plan: ActivePlan;
  busy: boolean;
  onCollapse: () => void;
}) {
  useLang();
  const { total, current, step, percent } = planProgress(plan);
  return (
    <div className="plan-banner" data-testid="plan-banner">
      <span className="plan-banner-tile" aria-hidden>
        <ListChecks size={15} />
      </span>
      <div className="plan-banner-text">
        <div className="plan-banner-title">
          {t("thread.planRunning", { step, total })}
          {current && ` — ${current.title}`}
        </div>
        <div className="plan-banner-plan">{plan.plan}</div>
      </div>
      <div className="plan-bar" role="progressbar" aria-valuemin={0} aria-valuemax={100} aria-valuenow={Math.round(percent)}>
        <div className="plan-bar-fill" style={{ width: `${percent}%` }} />
      </div>
      {/* Dismissing mid-turn would hide a plan the agent is still working through. */}
      {!busy && (
        <button type="button" className="cv-btn cv-btn--quiet" onClick={onCollapse}>
          {t("thread.collapse")}
        </button>
      )}
    </div>
  );
});

const DOT_MARK: Partial<Record<TaskStepState, string>> = { done: "✓", failed: "!", blocked: "÷", skipped: "—" };

export function TaskCard({ icon, title, summary, steps }: { icon: ReactNode; title: string; summary?: string; steps: readonly TaskStepView[] }) {
  const done = steps.filter((s) => s.state === "done").length;
  const percent = steps.length === 0 ? 0 : (done / steps.length) * 100;
  return (
    <div className="task-card" data-testid="task-card">
      <div className="task-head">
        <span className="task-tile" aria-hidden>
          {icon}
        </span>
        <div className="task-titles">
          <div className="task-title">{title}</div>
          {summary && <div className="task-summary">{summary}</div>}
        </div>
        <span className="task-count">
          {done}/{steps.length}
        </span>
        <div className="task-bar">
          <div className="task-bar-fill" style={{ width: `${percent}%` }} />
        </div>
      </div>
      {steps.map((s, i) => (
        <div key={i} className="task-row" data-state={s.state}>
          <span className="task-n">step.{s.n}</span>
          <TaskDot state={s.state} />
          <div className="task-label">
            <div>{s.label}</div>
            {s.hint && <div className="task-hint">{s.hint}</div>}
          </div>
          <span className="task-duration">{s.durationLabel ?? "—"}</span>
        </div>
      ))}
    </div>
  );
}

export const ActivePlanTaskCard = memo(function ActivePlanTaskCard({ plan }: { plan: ActivePlan }) {
  useLang();
  return (
    <TaskCard icon={<ListChecks size={14} />} title={t("thread.activePlan")} summary={plan.summary} steps={activePlanToTaskSteps(plan)} />
  );
});

// Opacity alone: scaling the dot made each beat cost the thread a layout pass.
const RUNNING_DOT = breathe(1400, 0.45);

/** A step's state dot; a running step's dot breathes on the shared beat. */
function TaskDot({ state }: { state: keyof typeof DOT_MARK }) {
  const pulse = useBeat<HTMLSpanElement>(RUNNING_DOT, state === "running");
  return (
    <span className="task-dot" data-state={state} aria-label={state} ref={pulse}>
      {DOT_MARK[state]}
    </span>
  );
}
