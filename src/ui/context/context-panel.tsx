// The right column of a tab: the context gauge, then one of four blocks —
// the session's files, the MCP servers, long-term memory, the approval rules.
// It stays mounted while collapsed so it keeps its chosen tab, and is redrawn
// only when the state it shows changes, never by streamed text.
import { memo, useState } from "react";
import { t, useLang, type TKey } from "../../i18n";
import type { McpSpecInfo, MemoryDetail, MemoryEntryInfo } from "../../protocol";
import type { TabOperations } from "../../runtime";
import type { SessionFile, Settings, UsageStats } from "../../state";
import { PanelErrorBoundary } from "../frame/error-boundary";
import { FilesTab } from "./files-tab";
import { GaugeBar } from "./gauge-bar";
import { MemoryTab } from "./memory-tab";
import { RulesTab } from "./rules-tab";
import { ToolsTab } from "./tools-tab";
import "./context-panel.css";

export type ContextTab = "files" | "tools" | "memory" | "rules";

const TABS: readonly { id: ContextTab; label: TKey }[] = [
  { id: "files", label: "contextPanel.filesTab" },
  { id: "tools", label: "contextPanel.toolsTab" },
  { id: "memory", label: "contextPanel.memoryTab" },
  { id: "rules", label: "contextPanel.rulesTab" },
];

export interface ContextPanelProps {
  /** Placed by the tab's layout. */
  className?: string;
  /** Hidden, not unmounted, while its column is collapsed. */
  collapsed: boolean;
  settings: Settings | null;
  usage: UsageStats;
  sessionFiles: readonly SessionFile[];
  mcpSpecs: readonly McpSpecInfo[];
  mcpBridged: boolean;
  memory: readonly MemoryEntryInfo[];
  memoryDetail: MemoryDetail | null;
  ops: Pick<TabOperations, "readMemory">;
}

export const ContextPanel = memo(function ContextPanel(props: ContextPanelProps) {
  useLang();
  const { className, collapsed, settings, usage } = props;
  // Each choice draws its block afresh, so a block that failed gets another chance.
  const [chosen, setChosen] = useState<{ tab: ContextTab; round: number }>({ tab: "files", round: 0 });
  const choose = (tab: ContextTab) => setChosen((c) => (c.tab === tab ? c : { tab, round: c.round + 1 }));

  return (
    <aside
      className={["ctx-panel", className].filter(Boolean).join(" ")}
      data-testid="context-panel"
      hidden={collapsed}
      aria-label={t("app.titlebar.contextPanel")}
    >
      <div className="ctx-tabs" role="tablist" aria-label={t("app.titlebar.contextPanel")}>
        {TABS.map(({ id, label }) => (
          <button
            key={id}
            type="button"
            role="tab"
            className="ctx-tab"
            data-tab={id}
            aria-selected={chosen.tab === id}
            onClick={() => choose(id)}
          >
            {t(label)}
          </button>
        ))}
      </div>
      <div className="ctx-body" role="tabpanel" data-scroll-root="">
        <GaugeBar usage={usage} />
        <PanelErrorBoundary key={`${chosen.tab}:${chosen.round}`} label={chosen.tab}>
          {chosen.tab === "files" && (
            <FilesTab files={props.sessionFiles} workspaceDir={settings?.workspaceDir} editor={settings?.editor} />
          )}
          {chosen.tab === "tools" && <ToolsTab specs={props.mcpSpecs} bridged={props.mcpBridged} />}
          {chosen.tab === "memory" && <MemoryTab entries={props.memory} detail={props.memoryDetail} onRead={props.ops.readMemory} />}
          {chosen.tab === "rules" && <RulesTab editMode={settings?.editMode} />}
        </PanelErrorBoundary>
      </div>
    </aside>
  );
});
