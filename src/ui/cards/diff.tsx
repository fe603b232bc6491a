// One edited file as a diff: numbered rows, additions and removals tinted.
import { memo } from "react";
import { FileDiff } from "lucide-react";
import { t, useLang } from "../../i18n";
import type { DiffLine, EditedFile } from "./edit-result";
import { Card, StatusIcon } from "./frame";

const MARK: Record<Exclude<DiffLine["t"], "hunk">, string> = { add: "+ ", rm: "− ", ctx: "  " };

function DiffRow({ line }: { line: DiffLine }) {
  if (line.t === "hunk") {
    return (
      <div className="diff-row diff-hunk" data-line="hunk">
        {line.s}
      </div>
    );
  }
  return (
    <div className="diff-row" data-line={line.t}>
      <span className="diff-num">{line.t === "add" ? "" : line.l}</span>
      <span className="diff-num">{line.t === "rm" ? "" : line.r}</span>
      <span className="diff-code">
        {MARK[line.t]}
        {line.s}
      </span>
    </div>
  );
}

export function diffCounts(lines: readonly DiffLine[]): { added: number; removed: number } {
  let added = 0;
  let removed = 0;
  for (const l of lines) {
    if (l.t === "add") added++;
    else if (l.t === "rm") removed++;
  }
  return { added, removed };
}

export const DiffCard = memo(function DiffCard({ file, failed }: { file: EditedFile; failed: boolean }) {
  useLang();
  const { added, removed } = diffCounts(file.lines);
  return (
    <Card
      tone={failed ? "accent" : "success"}
      icon={<FileDiff size={13} />}
      kind="edit"
      name={file.filename}
      meta={
        <>
          <span className="diff-added">+{added}</span>
          <span className="diff-removed">−{removed}</span>
          {failed ? (
            <StatusIcon state="waiting" label={t("cards.diffAwaiting")} />
          ) : (
            <StatusIcon state="done" label={t("cards.applied")} />
          )}
        </>
      }
    >
      <div className="diff-box">
        {file.lines.map((line, i) => (
          <DiffRow key={i} line={line} />
        ))}
      </div>
    </Card>
  );
});
