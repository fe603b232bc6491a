import { beforeAll, describe, expect, it } from "vitest";
import { setLang } from "../../i18n";
import type { McpSpecInfo } from "../../protocol";
import { mcpDot, mcpReadyLabel, mcpStatusWord } from "./mcp";

const spec = (patch: Partial<McpSpecInfo>): McpSpecInfo => ({ raw: "fs=npx fs", summary: "npx fs", transport: "stdio", ...patch });

beforeAll(() => setLang("en"));

describe("MCP servers in the Tools tab", () => {
  const four = [spec({ status: "connected" }), spec({ status: "connected" }), spec({ status: "failed" }), spec({})];

  it.each([
    [[], false, "—"],
    [[], true, "—"],
    [four, false, "2/4 ready"],
    [four, true, "4 ready"],
  ])("%j bridged %s reads %s", (specs, bridged, expected) => {
    expect(mcpReadyLabel(specs, bridged)).toBe(expected);
  });

  it.each([
    [spec({ status: "connected", toolCount: 5, statusReason: "token expires soon" }), "token expires soon", "on"],
    [spec({ status: "connected", toolCount: 5 }), "5 tools", "on"],
    [spec({ status: "connected" }), "ready", "on"],
    [spec({ status: "handshake" }), "connecting", "pending"],
    [spec({ status: "disabled" }), "disabled", "pending"],
    [spec({ status: "failed" }), "failed", "off"],
    [spec({ status: "starting" }), "configured", "pending"],
    [spec({ parseError: "missing '='" }), "configured", "off"],
  ])("%j: %s, dot %s", (s, word, dot) => {
    expect(mcpStatusWord(s)).toBe(word);
    expect(mcpDot(s)).toBe(dot);
  });
});
