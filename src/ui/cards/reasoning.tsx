// The model's reasoning. It is shown as plain text with two light touches
// (`code` and **bold**); nothing in it is ever read as markup.
import { memo, type ReactNode } from "react";
import { Brain } from "lucide-react";
import { t, useLang } from "../../i18n";
import { Card, StatusIcon } from "./frame";

const PARAGRAPH_BREAK = /\n{2,}/;
const INLINE = /`([^`\n]+)`|\*\*(.+?)\*\*/g;

/** One paragraph as text, highlighted code spans and bold runs. */
export function reasoningInline(paragraph: string): ReactNode[] {
  const out: ReactNode[] = [];
  let last = 0;
  for (const m of paragraph.matchAll(INLINE)) {
    if (m.index > last) out.push(paragraph.slice(last, m.index));
    out.push(
      m[1] !== undefined ? (
        <code key={m.index} className="reasoning-code">
          {m[1]}
        </code>
      ) : (
        <strong key={m.index}>{m[2]}</strong>
      ),
    );
    last = m.index + m[0].length;
  }
  if (last < paragraph.length) out.push(paragraph.slice(last));
  return out;
}

export const ReasoningCard = memo(function ReasoningCard({ text, streaming }: { text: string; streaming: boolean }) {
  useLang();
  return (
    <Card
      tone="violet"
      icon={<Brain size={13} />}
      kind="reasoning"
      name={t("cards.reasoningName")}
      compact
      // A card that streamed stays open; one loaded finished starts closed.
      initiallyOpen={streaming}
      meta={
        streaming ? (
          <StatusIcon state="running" label={t("cards.streaming")} />
        ) : (
          <StatusIcon state="done" label={t("cards.reasoningComplete")} />
        )
      }
    >
      <div className="reasoning-body">
        {text.split(PARAGRAPH_BREAK).map((p, i) => (
          <p key={i} className="reasoning-para">
            {reasoningInline(p)}
          </p>
        ))}
      </div>
    </Card>
  );
});
