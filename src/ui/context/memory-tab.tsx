// The agent's long-term memory: one button per entry, and the entry opened
// for reading below the list. Reading asks the agent; the body comes back in
// the tab's state.
import { memo } from "react";
import { t, useLang } from "../../i18n";
import type { MemoryDetail, MemoryEntryInfo } from "../../protocol";

export interface MemoryTabProps {
  entries: readonly MemoryEntryInfo[];
  detail: MemoryDetail | null;
  onRead: (path: string) => void;
}

export const MemoryTab = memo(function MemoryTab({ entries, detail, onRead }: MemoryTabProps) {
  useLang();
  const list = Array.isArray(entries) ? entries.filter((e) => typeof e === "object" && e !== null) : [];
  return (
    <section className="ctx-block" data-testid="ctx-memory">
      <div className="ctx-block-head">
        <span className="ctx-block-title">{t("contextPanel.memoryTitle")}</span>
        <span className="ctx-block-meta">{list.length > 0 ? t("contextPanel.itemCount", { count: list.length }) : "—"}</span>
      </div>
      {list.length === 0 ? (
        <p className="ctx-empty">{t("contextPanel.noMemoriesMsg")}</p>
      ) : (
        <ul className="ctx-list">
          {list.map((entry, i) => (
            <li key={`${entry.path}#${i}`}>
              <button
                type="button"
                className="ctx-memory"
                data-testid="ctx-memory-entry"
                aria-pressed={detail?.path === entry.path}
                title={entry.path}
                onClick={() => onRead(entry.path)}
              >
                <span className="ctx-scope" data-scope={entry.scope === "project" ? "project" : "global"}>
                  {entry.scope === "project" ? t("contextPanel.scopeProject") : t("contextPanel.scopeGlobal")}
                </span>
                <span className="ctx-memory-desc">{entry.description || entry.name}</span>
              </button>
            </li>
          ))}
        </ul>
      )}
      {detail && (
        <pre className="ctx-memory-body" data-testid="ctx-memory-body">
          {typeof detail.body === "string" ? detail.body : ""}
        </pre>
      )}
    </section>
  );
});
