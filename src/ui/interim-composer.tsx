// A bare message box bound to the tab runtime's draft, send, queue and abort,
// standing in until the full composer is mounted in its place.
import { memo, useEffect, useRef, type FormEvent, type KeyboardEvent } from "react";
import { t, useLang } from "../i18n";
import type { TabOperations } from "../runtime";

export interface InterimComposerProps {
  draft: string;
  ready: boolean;
  busy: boolean;
  queued: readonly string[];
  ops: TabOperations;
}

export const InterimComposer = memo(function InterimComposer({ draft, ready, busy, queued, ops }: InterimComposerProps) {
  useLang();
  const field = useRef<HTMLTextAreaElement>(null);

  useEffect(() => {
    ops.registerComposer({ focus: () => field.current?.focus() });
    return () => ops.registerComposer(null);
  }, [ops]);

  const submit = (e?: FormEvent) => {
    e?.preventDefault();
    if (draft.trim() === "") return;
    if (busy) ops.enqueueSend(draft);
    else ops.send();
  };
  const onKeyDown = (e: KeyboardEvent<HTMLTextAreaElement>) => {
    if (e.key !== "Enter" || e.shiftKey || e.nativeEvent.isComposing) return;
    e.preventDefault();
    submit();
  };

  return (
    <form className="ph-composer interim-composer" onSubmit={submit}>
      {queued.length > 0 && (
        <div className="interim-queue" data-testid="composer-queue">
          {queued.map((text, index) => (
            <span key={`${index}-${text}`} className="interim-queued" data-testid="queued-send" title={text}>
              {text}
              <button type="button" aria-label="×" onClick={() => ops.dequeueSend(index)}>
                ×
              </button>
            </span>
          ))}
        </div>
      )}
      <div className="interim-row">
        <textarea
          ref={field}
          className="ph-input"
          rows={2}
          data-composer-input=""
          data-testid="composer-input"
          value={draft}
          disabled={!ready}
          placeholder={ready ? t("composer.placeholder") : t("app.connecting")}
          onChange={(e) => ops.setDraft(e.target.value)}
          onKeyDown={onKeyDown}
        />
        {busy ? (
          <button type="button" className="ph-send" data-testid="composer-stop" onClick={ops.abort}>
            {t("composer.interrupt")}
          </button>
        ) : (
          <button type="submit" className="ph-send" data-testid="composer-send" disabled={!ready || draft.trim() === ""}>
            {t("composer.send")}
          </button>
        )}
      </div>
    </form>
  );
});
