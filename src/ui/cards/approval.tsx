// The questions the agent stops to ask: run this command, touch this path,
// pick an option, start / continue / rewrite a plan. Each button answers
// through the tab runtime, which removes the card at once.
import { memo, type ReactNode } from "react";
import { ShieldCheck } from "lucide-react";
import { t, useLang } from "../../i18n";
import type {
  ApprovalActionKind,
  ApprovalPrompt,
  CheckpointVerdict,
  ChoiceVerdict,
  ConfirmationChoice,
  PlanVerdict,
  RevisionVerdict,
} from "../../protocol";
import type {
  PendingCheckpoint,
  PendingChoice,
  PendingConfirm,
  PendingPathAccess,
  PendingPlan,
  PendingRevision,
} from "../../state";
import "./approval.css";

export type ApprovalTone = "ok" | "warn" | "danger" | "info" | "brand" | "ghost";

const TONES: readonly string[] = ["ok", "warn", "danger", "info", "brand", "ghost"];

/** A prompt's tone as a card tone: "error" is danger, "accent" is brand; unknown tones fall back to info. */
export function mapTone(tone: string): ApprovalTone {
  if (tone === "error") return "danger";
  if (tone === "accent") return "brand";
  return TONES.includes(tone) ? (tone as ApprovalTone) : "info";
}

export interface ApprovalButton {
  label?: string;
  onClick?: () => void;
}

export interface ApprovalCardProps {
  kind: string;
  tone?: ApprovalTone;
  title: string;
  sub?: string;
  body?: ReactNode;
  preview?: ReactNode;
  meta?: string;
  primary?: ApprovalButton;
  secondary?: ApprovalButton;
  /** Shown only with both a label and a handler. */
  tertiary?: ApprovalButton;
}

export function ApprovalCard({ kind, tone = "info", title, sub, body, preview, meta, primary, secondary, tertiary }: ApprovalCardProps) {
  return (
    <section className="approval" data-tone={tone} data-testid="approval-card" aria-label={kind}>
      <div className="approval-head">
        <span className="approval-tile" aria-hidden>
          <ShieldCheck size={14} />
        </span>
        <div className="approval-titles">
          <div className="approval-kind">{kind}</div>
          <div className="approval-title">{title}</div>
          {sub !== undefined && <div className="approval-sub">{sub}</div>}
        </div>
      </div>
      {body !== undefined && <div className="approval-body">{body}</div>}
      {preview !== undefined && <div className="approval-preview">{preview}</div>}
      <div className="approval-foot">
        {primary?.onClick && (
          <button type="button" className="cv-btn cv-btn--primary" onClick={primary.onClick}>
            {primary.label ?? t("extraCards.approve")}
          </button>
        )}
        {secondary?.onClick && (
          <button type="button" className="cv-btn cv-btn--quiet" onClick={secondary.onClick}>
            {secondary.label ?? t("extraCards.reject")}
          </button>
        )}
        {tertiary?.onClick && tertiary.label !== undefined && (
          <button type="button" className="cv-btn cv-btn--quiet" onClick={tertiary.onClick}>
            {tertiary.label}
          </button>
        )}
        <span className="approval-gap" />
        {meta !== undefined && <span className="approval-meta">{meta}</span>}
      </div>
    </section>
  );
}

/** The label the agent gave an action of this kind, if any. */
function actionLabel(prompt: ApprovalPrompt, kind: ApprovalActionKind): string | undefined {
  return prompt.actions?.find((a) => a.kind === kind)?.label;
}

function dataText(value: unknown): string | undefined {
  return value === undefined || value === null ? undefined : String(value);
}

/** The preview box falls back to the subtitle when the prompt has no preview. */
function previewText(prompt: ApprovalPrompt): string {
  return prompt.preview ? prompt.preview : prompt.subtitle;
}

// --- plans ------------------------------------------------------------------

export const PlanApprovalCard = memo(function PlanApprovalCard({
  plan,
  onAnswer,
}: {
  plan: PendingPlan;
  onAnswer: (id: number, verdict: PlanVerdict) => void;
}) {
  useLang();
  const count = plan.steps?.length ?? 0;
  return (
    <ApprovalCard
      kind={t("thread.planConfirmationKind")}
      tone="info"
      title={t("thread.startPlan")}
      sub={count > 0 ? t("thread.planStepCount", { count }) : undefined}
      body={
        <>
          {plan.summary && <div className="approval-summary">{plan.summary}</div>}
          <div className="approval-text">{plan.plan}</div>
        </>
      }
      meta={`plan/#${plan.id}`}
      primary={{ label: t("thread.approve"), onClick: () => onAnswer(plan.id, { type: "approve" }) }}
      secondary={{ label: t("thread.cancel"), onClick: () => onAnswer(plan.id, { type: "cancel" }) }}
      tertiary={{ label: t("thread.refine"), onClick: () => onAnswer(plan.id, { type: "refine" }) }}
    />
  );
});

export const CheckpointApprovalCard = memo(function CheckpointApprovalCard({
  checkpoint: cp,
  onAnswer,
}: {
  checkpoint: PendingCheckpoint;
  onAnswer: (id: number, verdict: CheckpointVerdict) => void;
}) {
  useLang();
  const counts = { completed: cp.completed, total: cp.total };
  return (
    <ApprovalCard
      kind={t("thread.checkpointKind")}
      tone="brand"
      title={cp.title ? cp.title : t("thread.checkpointTitle", counts)}
      sub={t("thread.checkpointSub", counts)}
      body={
        <>
          <div className="approval-text">{cp.result}</div>
          {cp.notes && <div className="approval-notes">{cp.notes}</div>}
        </>
      }
      meta={`checkpoint · ${cp.stepId}`}
      primary={{ label: t("thread.continue"), onClick: () => onAnswer(cp.id, { type: "continue" }) }}
      secondary={{ label: t("thread.stop"), onClick: () => onAnswer(cp.id, { type: "stop" }) }}
      tertiary={{ label: t("thread.revise"), onClick: () => onAnswer(cp.id, { type: "revise" }) }}
    />
  );
});

export const RevisionApprovalCard = memo(function RevisionApprovalCard({
  revision,
  onAnswer,
}: {
  revision: PendingRevision;
  onAnswer: (id: number, verdict: RevisionVerdict) => void;
}) {
  useLang();
  return (
    <ApprovalCard
      kind={t("thread.planRevisionKind")}
      tone="warn"
      title={t("thread.rewritePlan")}
      sub={t("thread.keepSteps", { n: revision.remainingSteps.length })}
      body={
        <>
          <div className="approval-reason">{revision.reason}</div>
          {revision.summary && <div className="approval-notes">{revision.summary}</div>}
          <ul className="approval-steps">
            {revision.remainingSteps.map((step, i) => (
              <li key={`${step.id}-${i}`}>
                {step.title}
                {step.risk && (
                  <span className="approval-risk" data-risk={step.risk}>
                    {" "}
                    [{step.risk}]
                  </span>
                )}
              </li>
            ))}
          </ul>
        </>
      }
      meta={t("thread.revisionMeta")}
      primary={{ label: t("thread.approveRewrite"), onClick: () => onAnswer(revision.id, { type: "accepted" }) }}
      secondary={{ label: t("thread.keepOriginal"), onClick: () => onAnswer(revision.id, { type: "rejected" }) }}
    />
  );
});

// --- permissions ------------------------------------------------------------

export const ConfirmApprovalCard = memo(function ConfirmApprovalCard({
  confirm,
  onAnswer,
}: {
  confirm: PendingConfirm;
  onAnswer: (id: number, response: ConfirmationChoice) => void;
}) {
  useLang();
  const { prompt } = confirm;
  const prefix = dataText(prompt.data?.prefix) ?? "";
  return (
    <ApprovalCard
      kind={t("thread.shellConfirmationKind")}
      tone={mapTone(prompt.tone)}
      title={prompt.title}
      sub={prompt.subtitle}
      preview={
        <div className="approval-command">
          <span className="approval-dollar">$</span> {previewText(prompt)}
        </div>
      }
      meta={t("thread.riskMedium", { kind: prompt.kind === "shell" ? "run_command" : "run_background" })}
      primary={{
        label: actionLabel(prompt, "allow_once") ?? t("thread.execute"),
        onClick: () => onAnswer(confirm.id, { type: "run_once" }),
      }}
      secondary={{
        label: actionLabel(prompt, "reject") ?? t("thread.reject"),
        onClick: () => onAnswer(confirm.id, { type: "deny" }),
      }}
      tertiary={{
        label: actionLabel(prompt, "allow_always") ?? t("thread.alwaysAllow", { prefix }),
        onClick: () => onAnswer(confirm.id, { type: "always_allow", prefix }),
      }}
    />
  );
});

export const PathAccessApprovalCard = memo(function PathAccessApprovalCard({
  request,
  onAnswer,
}: {
  request: PendingPathAccess;
  onAnswer: (id: number, response: ConfirmationChoice) => void;
}) {
  useLang();
  const { prompt } = request;
  const intent = dataText(prompt.data?.intent) ?? "read";
  const prefix = dataText(prompt.data?.prefix) ?? "";
  const root = prompt.meta?.sandboxRoot;
  return (
    <ApprovalCard
      kind={t("thread.pathAccessKind")}
      tone={mapTone(prompt.tone)}
      title={prompt.title}
      sub={prompt.subtitle}
      preview={
        <>
          <div className="approval-path">{previewText(prompt)}</div>
          {root !== undefined && <div className="approval-root">workspace: {root}</div>}
        </>
      }
      meta={t("thread.riskMedium", { kind: intent })}
      primary={{
        label: actionLabel(prompt, "allow_once") ?? (intent === "write" ? t("thread.allowWrite") : t("thread.allowRead")),
        onClick: () => onAnswer(request.id, { type: "run_once" }),
      }}
      secondary={{
        label: actionLabel(prompt, "reject") ?? t("thread.reject"),
        onClick: () => onAnswer(request.id, { type: "deny" }),
      }}
      tertiary={{
        label: actionLabel(prompt, "allow_always") ?? t("thread.alwaysAllowPrefix", { prefix }),
        onClick: () => onAnswer(request.id, { type: "always_allow", prefix }),
      }}
    />
  );
});

// --- choices ----------------------------------------------------------------

export const ChoiceApprovalCard = memo(function ChoiceApprovalCard({
  choice,
  onAnswer,
}: {
  choice: PendingChoice;
  onAnswer: (id: number, verdict: ChoiceVerdict) => void;
}) {
  useLang();
  return (
    <ApprovalCard
      kind={t("thread.userChoiceKind")}
      tone="info"
      title={choice.question}
      sub={t("thread.optionCount", { count: choice.options.length })}
      body={
        <div className="approval-options">
          {choice.options.map((option) => (
            <button
              key={option.id}
              type="button"
              className="approval-option"
              onClick={() => onAnswer(choice.id, { type: "pick", optionId: option.id })}
            >
              <span className="approval-option-title">{option.title}</span>
              {option.summary && <span className="approval-option-summary">{option.summary}</span>}
            </button>
          ))}
        </div>
      }
      // A free-text answer is not offered, even when the request allows one.
      primary={{ label: t("thread.cancel"), onClick: () => onAnswer(choice.id, { type: "cancel" }) }}
    />
  );
});
