// How the Tools tab describes MCP servers: how many are ready, what each one
// is doing, and the colour of its dot.
import { t } from "../../i18n";
import type { McpSpecInfo } from "../../protocol";

export type McpDot = "on" | "off" | "pending";

/** "—" with no servers; "{count} ready" once the session has them live; else "{ready}/{count} ready". */
export function mcpReadyLabel(specs: readonly McpSpecInfo[], bridged: boolean): string {
  if (specs.length === 0) return "—";
  if (bridged) return t("contextPanel.mcpReadyAll", { count: specs.length });
  const ready = specs.filter((s) => s.status === "connected").length;
  return t("contextPanel.mcpReadySome", { ready, count: specs.length });
}

/** The reason the agent gives, else a word for the state. */
export function mcpStatusWord(spec: McpSpecInfo): string {
  if (typeof spec.statusReason === "string" && spec.statusReason !== "") return spec.statusReason;
  switch (spec.status) {
    case "connected":
      return typeof spec.toolCount === "number" && Number.isFinite(spec.toolCount)
        ? t("contextPanel.mcpTools", { count: spec.toolCount })
        : t("contextPanel.mcpReady");
    case "handshake":
      return t("contextPanel.mcpConnecting");
    case "disabled":
      return t("contextPanel.mcpDisabled");
    case "failed":
      return t("contextPanel.mcpFailed");
    default:
      return t("contextPanel.mcpConfigured");
  }
}

export function mcpDot(spec: McpSpecInfo): McpDot {
  if (spec.status === "connected") return "on";
  if (spec.status === "failed" || spec.parseError) return "off";
  return "pending";
}

/** The list as the tab draws it: entries that are not records are left out. */
export function mcpEntries(specs: readonly McpSpecInfo[]): McpSpecInfo[] {
  return Array.isArray(specs) ? specs.filter((s) => typeof s === "object" && s !== null) : [];
}
