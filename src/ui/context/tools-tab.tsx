// The MCP servers the agent has configured and how each one is doing.
import { memo } from "react";
import { Wrench } from "lucide-react";
import { t, useLang } from "../../i18n";
import type { McpSpecInfo } from "../../protocol";
import { mcpDot, mcpEntries, mcpReadyLabel, mcpStatusWord } from "./mcp";

export const ToolsTab = memo(function ToolsTab({ specs, bridged }: { specs: readonly McpSpecInfo[]; bridged: boolean }) {
  useLang();
  const entries = mcpEntries(specs);
  return (
    <section className="ctx-block" data-testid="ctx-tools">
      <div className="ctx-block-head">
        <span className="ctx-block-title">{t("contextPanel.mcpTitle")}</span>
        <span className="ctx-block-meta" data-testid="ctx-mcp-ready">
          {mcpReadyLabel(entries, bridged)}
        </span>
      </div>
      {entries.length === 0 ? (
        <p className="ctx-empty">{t("contextPanel.mcpEmpty")}</p>
      ) : (
        <ul className="ctx-list">
          {entries.map((spec, i) => (
            <li key={`${spec.raw}#${i}`} className="ctx-mcp" data-testid="ctx-mcp">
              <Wrench size={13} className="ctx-mcp-icon" aria-hidden />
              <span className="ctx-mcp-text">
                <span className="ctx-mcp-name" title={spec.raw}>
                  {spec.name || spec.summary}
                </span>
                <span className="ctx-mcp-status">
                  {spec.transport} · {mcpStatusWord(spec)}
                </span>
              </span>
              <span className="ctx-mcp-dot" data-dot={mcpDot(spec)} aria-hidden />
            </li>
          ))}
        </ul>
      )}
    </section>
  );
});
