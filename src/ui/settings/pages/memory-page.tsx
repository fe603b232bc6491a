// The agent's long-term memory: entries on the left, the open one's text on the right.
import { t, useLang } from "../../../i18n";
import type { MemoryDetail, MemoryEntryInfo } from "../../../protocol";
import type { TabOperations } from "../../../runtime/operations";
import { Section } from "../controls";
import { memoryKindLabel } from "../memory-kind";

export interface MemoryPageProps {
  entries: MemoryEntryInfo[];
  detail: MemoryDetail | null;
  ops: TabOperations;
}

export function MemoryPage({ entries, detail, ops }: MemoryPageProps) {
  useLang();
  return (
    <Section title={t("settings.memorySection")}>
      {entries.length === 0 ? (
        <div className="settings-card settings-muted">{t("settings.memoryDesc")}</div>
      ) : (
        <div className="settings-memory">
          <div className="settings-memory-list">
            {entries.map((entry) => (
              <button
                key={entry.path}
                type="button"
                className="settings-memory-entry"
                aria-pressed={entry.path === detail?.path}
                data-testid="memory-entry"
                onClick={() => ops.readMemory(entry.path)}
              >
                <span className="settings-memory-kind">{memoryKindLabel(entry.kind)}</span>
                <span className="settings-memory-desc">{entry.description || entry.name}</span>
                <span className="settings-memory-path">{entry.path}</span>
              </button>
            ))}
          </div>
          <pre className="settings-memory-body" data-testid="memory-body">
            {detail ? detail.body : t("settings.memoryDesc")}
          </pre>
        </div>
      )}
    </Section>
  );
}
