// The window-wide yes-or-no question, for a step the user must agree to first
// (opening a file from agent text that lies outside the workspace). The safe
// answer has the focus: Enter, Escape or a click beside the box say no.
//
// Pass the texts already looked up (`t(...)`), as for the toast.
import { useEffect, useRef, useSyncExternalStore, type MouseEvent } from "react";
import { createConfirmStore, type ConfirmQuestion, type ConfirmRequest, type ConfirmStore } from "./confirm-store";
import "./confirm-dialog.css";

export { createConfirmStore, type ConfirmQuestion, type ConfirmRequest, type ConfirmStore } from "./confirm-store";

/** The window's question; the root renders it with <ConfirmHost />. */
export const windowConfirm: ConfirmStore = createConfirmStore();

/** Asks the user; resolves true only once they confirmed. */
export function askToConfirm(question: ConfirmQuestion): Promise<boolean> {
  return windowConfirm.ask(question);
}

export function ConfirmDialog({ request, onAnswer }: { request: ConfirmRequest; onAnswer: (confirmed: boolean) => void }) {
  const cancelRef = useRef<HTMLButtonElement>(null);
  const answerRef = useRef(onAnswer);
  answerRef.current = onAnswer;

  useEffect(() => {
    cancelRef.current?.focus();
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== "Escape") return;
      e.preventDefault();
      e.stopPropagation();
      answerRef.current(false);
    };
    // Capture: the question comes before the window's own keys.
    window.addEventListener("keydown", onKey, true);
    return () => window.removeEventListener("keydown", onKey, true);
  }, [request.id]);

  const onMaskClick = (e: MouseEvent) => {
    if (e.target === e.currentTarget) onAnswer(false);
  };
  const titleId = `confirm-title-${request.id}`;
  const messageId = `confirm-message-${request.id}`;
  return (
    <div className="confirm-mask" onClick={onMaskClick}>
      <div
        className="confirm-box"
        role="alertdialog"
        aria-modal="true"
        aria-labelledby={titleId}
        aria-describedby={messageId}
        data-testid="confirm-dialog"
      >
        <div className="confirm-title" id={titleId}>
          {request.title}
        </div>
        <div className="confirm-message" id={messageId}>
          {request.message}
        </div>
        <div className="confirm-actions">
          <button type="button" ref={cancelRef} className="confirm-cancel" data-testid="confirm-cancel" onClick={() => onAnswer(false)}>
            {request.cancelLabel}
          </button>
          <button type="button" className="confirm-accept" data-testid="confirm-accept" onClick={() => onAnswer(true)}>
            {request.confirmLabel}
          </button>
        </div>
      </div>
    </div>
  );
}

/** The window's question, when there is one. */
export function ConfirmHost() {
  const request = useSyncExternalStore(windowConfirm.subscribe, windowConfirm.current, windowConfirm.current);
  if (!request) return null;
  return <ConfirmDialog key={request.id} request={request} onAnswer={windowConfirm.answer} />;
}
