// One conversation item each: the user's message, the agent's answer, an
// error card, a system notice, a status line. Every item is memoised by its
// message object, which the reducer keeps identical while it is untouched, so
// streaming into the last answer redraws nothing above it.
import { memo, useMemo } from "react";
import { Check, Copy, Pencil, TriangleAlert, X } from "lucide-react";
import { t, useLang } from "../../i18n";
import { copyText } from "../../markdown/open-target";
import { useFlash } from "../../markdown/use-flash";
import type { ConfirmationChoice } from "../../protocol";
import {
  countFileStats,
  type AssistantMessage,
  type ErrorMessage,
  type PendingConfirm,
  type StatusMessage,
  type UserMessage,
  type WarningMessage,
} from "../../state";
import { DiffStats } from "../cards/diff-stats";
import { isShellTool, SegmentView } from "../cards/cards";

const COPIED_MS = 1200;

function CopyButton({ text, title }: { text: () => string; title: string }) {
  useLang();
  const [copied, flash] = useFlash<true>(COPIED_MS);
  const onClick = async () => {
    // A failed write leaves everything as it was.
    if (await copyText(text())) flash(true);
  };
  return (
    <button type="button" className="item-action" title={title} aria-label={title} onClick={onClick}>
      {copied ? <Check size={13} aria-hidden /> : <Copy size={13} aria-hidden />}
      {copied && <span className="item-copied">{t("markdown.copied")}</span>}
    </button>
  );
}

// --- user --------------------------------------------------------------------

export const UserItem = memo(function UserItem({
  message,
  showDivider,
  onEdit,
}: {
  message: UserMessage;
  /** First item, or directly after another user item. */
  showDivider: boolean;
  onEdit: (text: string) => void;
}) {
  useLang();
  return (
    <div className="thread-item user-item" data-turn={message.turn}>
      {showDivider && (
        <div className="turn-divider" data-testid="turn-divider">
          <span className="turn-divider-label">turn {message.turn}</span>
          <span className="turn-divider-line" />
        </div>
      )}
      <div className="user-bubble" data-testid="message" data-kind="user">
        <div className="user-text">{message.text}</div>
        <div className="item-actions">
          <button
            type="button"
            className="item-action"
            title={t("thread.editMessage")}
            aria-label={t("thread.editMessage")}
            onClick={() => onEdit(message.text)}
          >
            <Pencil size={13} aria-hidden />
          </button>
          <CopyButton text={() => message.text} title={t("thread.copyMessage")} />
        </div>
      </div>
    </div>
  );
});

// --- assistant -----------------------------------------------------------------

/** The answer's text segments joined by a blank line: what its copy button copies. */
export function answerText(message: AssistantMessage): string {
  return message.segments
    .filter((s) => s.kind === "text")
    .map((s) => s.text)
    .join("\n\n");
}

export const AssistantItem = memo(function AssistantItem({
  message,
  pendingConfirms,
  onAnswerConfirm,
}: {
  message: AssistantMessage;
  pendingConfirms: readonly PendingConfirm[];
  onAnswerConfirm: (id: number, response: ConfirmationChoice) => void;
}) {
  useLang();
  const { segments, pending } = message;
  // Joined text is non-empty exactly when one text segment is; the join itself waits for a click.
  const hasText = segments.some((s) => s.kind === "text" && s.text !== "");
  const stats = useMemo(() => (pending ? null : countFileStats(segments)), [pending, segments]);
  const last = segments.length - 1;
  return (
    <div className="thread-item assistant-item" data-testid="message" data-kind="assistant" data-pending={String(pending)}>
      {segments.map((segment, i) => (
        <SegmentView
          key={segment.kind === "tool" ? `tool-${segment.callId}` : i}
          segment={segment}
          streaming={pending && i === last}
          pendingConfirms={segment.kind === "tool" && isShellTool(segment.name) ? pendingConfirms : undefined}
          onAnswerConfirm={onAnswerConfirm}
        />
      ))}
      {hasText && (
        <div className="item-actions item-actions--answer">
          <CopyButton text={() => answerText(message)} title={t("thread.copyResponse")} />
        </div>
      )}
      {stats && <DiffStats stats={stats} />}
    </div>
  );
});

// --- errors, notices, status ---------------------------------------------------

export const ErrorItem = memo(function ErrorItem({ message, onDismiss }: { message: ErrorMessage; onDismiss: (id: string) => void }) {
  useLang();
  const warning = message.recoverable === true;
  return (
    <div className="thread-item error-item" data-tone={warning ? "warn" : "err"} role="alert" data-testid="message" data-kind="error">
      <span className="error-icon" aria-hidden>
        <TriangleAlert size={16} />
      </span>
      <div className="error-text">
        <div className="error-title">{warning ? t("app.warningLabel") : t("app.errorLabel")}</div>
        <div className="error-message">{message.message}</div>
      </div>
      <button
        type="button"
        className="error-dismiss"
        title={t("app.dismissError")}
        aria-label={t("app.dismissError")}
        onClick={() => onDismiss(message.id)}
      >
        <X size={14} aria-hidden />
      </button>
    </div>
  );
});

export const WarningItem = memo(function WarningItem({ message }: { message: WarningMessage }) {
  return (
    <div className="thread-item warning-item" data-testid="message" data-kind="warning">
      <span className="warning-line" />
      <span className="warning-text" title={message.text}>
        {message.text}
      </span>
      <span className="warning-line" />
    </div>
  );
});

export const StatusItem = memo(function StatusItem({ message }: { message: StatusMessage }) {
  return (
    <div className="thread-item status-item" data-testid="message" data-kind="status">
      {message.text}
    </div>
  );
});
