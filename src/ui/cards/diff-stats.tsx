// What a finished answer changed on disk, in one line that opens into a list
// of files. The words are fixed English, like the diff notation around them.
import { memo, useState } from "react";
import { ChevronDown, ChevronRight, FileDiff } from "lucide-react";
import type { FileStats } from "../../state";

export function diffStatsHeadline(stats: FileStats): string {
  const files = stats.entries.length;
  return `${files} ${files === 1 ? "file" : "files"} changed · +${stats.added} / −${stats.removed} ${stats.removed === 1 ? "line" : "lines"}`;
}

export const DiffStats = memo(function DiffStats({ stats }: { stats: FileStats }) {
  const [open, setOpen] = useState(false);
  const Chevron = open ? ChevronDown : ChevronRight;
  return (
    <div className="diff-stats" data-testid="diff-stats">
      <button type="button" className="diff-stats-head" aria-expanded={open} onClick={() => setOpen((o) => !o)}>
        <FileDiff size={13} className="diff-stats-icon" aria-hidden />
        <span>{diffStatsHeadline(stats)}</span>
        <Chevron size={13} aria-hidden />
      </button>
      {open && (
        <ul className="diff-stats-list">
          {/* One row per change: a file edited twice is listed twice, in order. */}
          {stats.entries.map((e, i) => (
            <li key={i} className="diff-stats-row">
              <span className="diff-stats-file">{e.file}</span>
              <span className="diff-added">+{e.added}</span>
              {e.removed > 0 && (
                <>
                  {" / "}
                  <span className="diff-removed">−{e.removed}</span>
                </>
              )}
            </li>
          ))}
        </ul>
      )}
    </div>
  );
});
