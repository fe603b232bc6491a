// A plain rendering of a tab's conversation, good enough to use the app end
// to end until the thread view replaces it.
import { memo } from "react";
import { t, useLang } from "../i18n";
import type { AssistantSegment, ChatMessage } from "../state/types";

function Segment({ segment }: { segment: AssistantSegment }) {
  if (segment.kind === "text") return <div className="ph-text">{segment.text}</div>;
  if (segment.kind === "reasoning") return <div className="ph-reasoning">{segment.text}</div>;
  const state = segment.result === undefined ? "…" : segment.ok === false ? "✗" : "✓";
  return (
    <div className="ph-tool" data-testid="tool-segment" data-call-id={segment.callId}>
      {state} {segment.name}
    </div>
  );
}

// Memoised by identity: the reducer keeps untouched messages as the same
// objects, so streaming redraws only the message that grows.
const Message = memo(function Message(props: { message: ChatMessage; onDismiss: (id: string) => void }) {
  const m = props.message;
  switch (m.kind) {
    case "user":
      return (
        <div className="ph-msg ph-user" data-testid="message" data-kind="user">
          {m.text}
        </div>
      );
    case "assistant":
      return (
        <div className="ph-msg ph-assistant" data-testid="message" data-kind="assistant" data-pending={m.pending}>
          {m.segments.map((s, i) => (
            <Segment key={s.kind === "tool" ? s.callId : i} segment={s} />
          ))}
        </div>
      );
    case "status":
      return (
        <div className="ph-msg ph-status" data-testid="message" data-kind="status">
          {m.text}
        </div>
      );
    case "warning":
      return (
        <div className="ph-msg ph-warning" data-testid="message" data-kind="warning">
          {m.text}
        </div>
      );
    case "error":
      return (
        <div className="ph-msg ph-error" data-testid="message" data-kind="error" role="alert">
          <span>{m.message}</span>
          <button type="button" className="ph-dismiss" onClick={() => props.onDismiss(m.id)}>
            {t("app.dismissError")}
          </button>
        </div>
      );
  }
});

export function PlaceholderThread(props: { messages: ChatMessage[]; onDismissError: (id: string) => void }) {
  useLang();
  return (
    <div className="ph-thread" data-testid="thread">
      {props.messages.map((m, i) => (
        <Message key={m.kind === "user" ? m.clientId : m.kind === "error" || m.kind === "warning" ? m.id : `${m.kind}-${i}`} message={m} onDismiss={props.onDismissError} />
      ))}
    </div>
  );
}
