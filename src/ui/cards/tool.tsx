// Every tool without a card of its own: its arguments and its result, cut
// short so a huge payload cannot flood the thread; and the folded history.
import { memo } from "react";
import { Archive, Wrench } from "lucide-react";
import { t, useLang } from "../../i18n";
import { Markdown } from "../../markdown/markdown";
import type { ToolSegment } from "../../state";
import { Card, StatusIcon } from "./frame";

export const ARGS_LIMIT = 600;
export const RESULT_LIMIT = 1200;

export function clip(text: string, limit: number): string {
  return text.length > limit ? `${text.slice(0, limit)}…` : text;
}

export const ToolCard = memo(function ToolCard({ segment }: { segment: ToolSegment }) {
  useLang();
  const running = segment.result === undefined;
  const failed = !running && segment.ok === false;
  return (
    <Card
      tone={running ? "default" : failed ? "danger" : "success"}
      icon={<Wrench size={13} />}
      kind="tool"
      name={segment.name}
      compact
      initiallyOpen={false}
      meta={
        <>
          {running ? (
            <StatusIcon state="running" label={t("cards.running")} />
          ) : failed ? (
            <StatusIcon state="failed" label={t("cards.error")} />
          ) : (
            <StatusIcon state="done" label={t("cards.done")} />
          )}
          {!running && segment.durationMs !== undefined && (
            <span className="toolcard-duration">{Math.round(segment.durationMs)} ms</span>
          )}
        </>
      }
    >
      <div className="tool-rows">
        {segment.args !== "" && (
          <div className="tool-row">
            <span className="tool-label">args</span>
            <span className="tool-value" data-tone="ok">
              {clip(segment.args, ARGS_LIMIT)}
            </span>
          </div>
        )}
        {!running && (
          <div className="tool-row">
            <span className="tool-label">{failed ? t("cards.error") : t("cards.result")}</span>
            <span className="tool-value" data-tone={failed ? "err" : "ok"}>
              {clip(segment.result ?? "", RESULT_LIMIT)}
            </span>
          </div>
        )}
      </div>
    </Card>
  );
});

export const CompactionCard = memo(function CompactionCard({ summary }: { summary: string }) {
  const lang = useLang();
  return (
    <Card
      icon={<Archive size={13} />}
      kind="compaction"
      name={t("cards.compactionName")}
      compact
      initiallyOpen={false}
      meta={<span>{t("cards.compactionMeta", { chars: summary.length.toLocaleString(lang) })}</span>}
    >
      <div className="compaction-body">
        <Markdown text={summary} />
      </div>
    </Card>
  );
});
