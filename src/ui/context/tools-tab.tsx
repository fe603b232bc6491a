// The MCP servers the agent has configured and how each one is doing.
import { memo } from "react";
import { Wrench } from "lucide-react";
import { t, useLang } from "../../i18n";
import { BlockHead } from "./block-head";
import type { McpSpecInfo } from "../../protocol";
import { mcpDot, mcpEntries, mcpReadyLabel, mcpStatusWord } from "./mcp";

export const ToolsTab = memo(function ToolsTab({ specs, bridged }: { specs: readonly McpSpecInfo[]; bridged: boolean }) {
  useLang();
  const entries = mcpEntries(specs);
  return (
    <section className="ctx-block" data-testid="ctx-tools">
      <BlockHead title={t("contextPanel.mcpTitle")} meta={mcpReadyLabel(entries, bridged)} metaTestId="ctx-mcp-ready" />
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
