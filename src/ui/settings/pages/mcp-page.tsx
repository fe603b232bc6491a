// The configured MCP servers: one card each with its status and a Remove
// button, and a field that adds a server by its spec line.
import { useState } from "react";
import { Wrench } from "lucide-react";
import { t, useLang, type TKey } from "../../../i18n";
import type { McpSpecInfo } from "../../../protocol";
import type { TabOperations } from "../../../runtime/operations";
import { Section, SettingRow } from "../controls";
import { mcpSpecOutcome } from "../field-rules";

const SPEC_PLACEHOLDER = "filesystem=npx -y @modelcontextprotocol/server-filesystem .";

/** The agent's server status in the interface's words; anything else is configured but not started. */
export function mcpStatusKey(status: string | undefined): TKey {
  switch (status) {
    case "connected":
      return "contextPanel.mcpReady";
    case "handshake":
      return "contextPanel.mcpConnecting";
    case "disabled":
      return "contextPanel.mcpDisabled";
    case "failed":
      return "contextPanel.mcpFailed";
    default:
      return "contextPanel.mcpConfigured";
  }
}

function ServerCard({ spec, onRemove }: { spec: McpSpecInfo; onRemove: (raw: string) => void }) {
  return (
    <div className="settings-card settings-mcp-card" data-testid="mcp-server" data-raw={spec.raw}>
      <Wrench size={16} aria-hidden className="settings-card-icon" />
      <div className="settings-mcp-body">
        <div className="settings-mcp-line">
          <span className="settings-mcp-name">{spec.name ?? t("settings.mcpAnonymous")}</span>
          <span
            className="settings-mcp-status"
            data-status={spec.status ?? "configured"}
            data-testid="mcp-status"
            title={spec.statusReason}
          >
            {t(mcpStatusKey(spec.status))}
            {spec.toolCount !== undefined && ` · ${t("contextPanel.mcpTools", { count: spec.toolCount })}`}
          </span>
        </div>
        <div className="settings-mcp-summary settings-mono" title={spec.summary}>
          {spec.summary}
        </div>
        {spec.parseError && (
          <div className="settings-mcp-error" data-testid="mcp-parse-error">
            {t("settings.parseError", { error: spec.parseError })}
          </div>
        )}
      </div>
      <button type="button" className="settings-button settings-button--danger" onClick={() => onRemove(spec.raw)}>
        {t("settings.mcpRemove")}
      </button>
    </div>
  );
}

export interface McpPageProps {
  specs: McpSpecInfo[];
  bridged: boolean;
  ops: TabOperations;
}

export function McpPage({ specs, bridged, ops }: McpPageProps) {
  useLang();
  const [draft, setDraft] = useState("");
  const [problem, setProblem] = useState<string | null>(null);
  const add = () => {
    const outcome = mcpSpecOutcome(draft);
    if (outcome.kind === "invalid") return setProblem(t(outcome.problem));
    if (outcome.kind !== "send") return;
    ops.addMcpSpec(outcome.value);
    setDraft("");
  };

  const bridgeNote = bridged ? (
    <span className="settings-mcp-bridged"> {t("settings.mcpBridged")}</span>
  ) : (
    <span className="settings-muted"> {t("settings.mcpNotBridged")}</span>
  );
  return (
    <>
      <Section title={t("settings.mcpConfigured", { count: specs.length })} extra={bridgeNote}>
        {specs.length === 0 ? (
          <div className="settings-card settings-muted">{t("settings.mcpEmpty")}</div>
        ) : (
          <div className="settings-card-list">
            {specs.map((spec) => (
              <ServerCard key={spec.raw} spec={spec} onRemove={ops.removeMcpSpec} />
            ))}
          </div>
        )}
      </Section>
      <Section title={t("settings.mcpAddSection")}>
        <SettingRow
          label={t("settings.mcpSpecLabel")}
          // A fixed text of our own dictionaries, whose two examples are code.
          hint={<span dangerouslySetInnerHTML={{ __html: t("settings.mcpSpecFormat") }} />}
          problem={problem}
        >
          <div className="settings-inline">
            <input
              type="text"
              className="settings-input settings-input--mono"
              aria-label={t("settings.mcpSpecLabel")}
              aria-invalid={problem !== null}
              data-testid="mcp-spec"
              placeholder={SPEC_PLACEHOLDER}
              spellCheck={false}
              autoComplete="off"
              value={draft}
              onChange={(e) => {
                setDraft(e.target.value);
                setProblem(null);
              }}
              onKeyDown={(e) => {
                if (e.key === "Enter" && !e.nativeEvent.isComposing) add();
              }}
            />
            <button type="button" className="settings-button settings-button--primary" onClick={add}>
              {t("settings.mcpAdd")}
            </button>
          </div>
        </SettingRow>
      </Section>
    </>
  );
}
