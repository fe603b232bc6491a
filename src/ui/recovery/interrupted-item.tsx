// The mark under an answer that its agent's end cut short: why it stopped,
// the approval requests that died with the agent, and Retry.
import { memo } from "react";
import { CirclePause, RotateCcw } from "lucide-react";
import { t, useLang } from "../../i18n";
import type { InterruptedMessage } from "../../state";
import "../tab/buttons.css";
import "./recovery.css";

export interface InterruptedItemProps {
  message: InterruptedMessage;
  /** A new agent is ready and the tab idle. */
  canRetry: boolean;
  onRetry: (id: string) => void;
}

export const InterruptedItem = memo(function InterruptedItem({ message, canRetry, onRetry }: InterruptedItemProps) {
  useLang();
  return (
    <div className="thread-item interrupted-item" data-testid="message" data-kind="interrupted" role="note">
      <CirclePause className="interrupted-icon" size={15} aria-hidden />
      <div className="interrupted-body">
        <div className="interrupted-text">
          {message.cause === "restart" ? t("recovery.interruptedByRestart") : t("recovery.interrupted")}
        </div>
        {message.cancelled.length > 0 && (
          <div className="interrupted-cancelled" data-testid="interrupted-cancelled">
            <div className="interrupted-cancelled-title">{t("recovery.cancelledTitle")}</div>
            <ul>
              {message.cancelled.map((c, i) => (
                <li key={i}>{t(`recovery.cancelled.${c.kind}`, { detail: c.detail })}</li>
              ))}
            </ul>
          </div>
        )}
      </div>
      {message.text !== "" &&
        (message.retried ? (
          <span className="interrupted-retried">{t("recovery.retried")}</span>
        ) : (
          <button
            type="button"
            className="cv-btn interrupted-retry"
            data-testid="interrupted-retry"
            title={t("recovery.retryHint")}
            disabled={!canRetry}
            onClick={() => onRetry(message.id)}
          >
            <RotateCcw size={13} aria-hidden />
            {t("recovery.retry")}
          </button>
        ))}
    </div>
  );
});
