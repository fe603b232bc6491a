import { describe, expect, it } from "vitest";
import { baseUrlOutcome, budgetOutcome, customModelOutcome, endpointOutcome, isHttpAddress, mcpSpecOutcome } from "./field-rules";

const sent = <T>(value: T) => ({ kind: "send", value });
const skipped = { kind: "skip" };
const refused = (problem: string) => ({ kind: "invalid", problem });

describe("budget cap", () => {
  it.each([
    ["3.5", sent(3.5)],
    ["  12 ", sent(12)],
    ["0", sent(0)],
    [".25", sent(0.25)],
    ["7.", sent(7)],
    ["", sent(null)],
    ["   ", sent(null)],
    // An unreadable draft must not clear the cap.
    ["abc", refused("settings.budgetInvalid")],
    ["-1", refused("settings.budgetInvalid")],
    ["1e3", refused("settings.budgetInvalid")],
    ["0x10", refused("settings.budgetInvalid")],
    ["Infinity", refused("settings.budgetInvalid")],
    ["3,5", refused("settings.budgetInvalid")],
    ["1.2.3", refused("settings.budgetInvalid")],
  ])("%j on leaving gives %j", (draft, outcome) => {
    expect(budgetOutcome(draft)).toEqual(outcome);
  });
});

describe("addresses", () => {
  it.each([
    ["https://api.deepseek.com", true],
    ["http://localhost:8080", true],
    ["http://10.0.0.2:8888/search", true],
    ["localhost:8080", false],
    ["api.deepseek.com", false],
    ["ftp://example.com", false],
    ["https://", false],
    ["https://exa mple.com", false],
    ["javascript:alert(1)", false],
  ])("%j is an http address: %s", (text, ok) => {
    expect(isHttpAddress(text)).toBe(ok);
  });

  it.each([
    [" https://proxy.example/v1 ", sent("https://proxy.example/v1")],
    ["", sent("")],
    ["proxy.example", refused("settings.addressInvalid")],
  ])("base URL %j gives %j", (draft, outcome) => {
    expect(baseUrlOutcome(draft)).toEqual(outcome);
  });

  it.each([
    ["http://localhost:8080", "http://localhost:8080", skipped],
    [" http://localhost:8080 ", "http://localhost:8080", skipped],
    ["", undefined, skipped],
    ["", "http://localhost:8080", sent(null)],
    ["http://search.lan", undefined, sent("http://search.lan")],
    ["search.lan", undefined, refused("settings.addressInvalid")],
  ])("SearXNG endpoint %j over %j gives %j", (draft, current, outcome) => {
    expect(endpointOutcome(draft, current)).toEqual(outcome);
  });
});

describe("custom model id", () => {
  it.each([
    ["", "deepseek-v4-flash", skipped],
    ["deepseek-v4-flash", "deepseek-v4-flash", skipped],
    [" deepseek-v4-flash ", "deepseek-v4-flash", skipped],
    ["qwen2.5-coder:32b", "deepseek-v4-flash", sent("qwen2.5-coder:32b")],
    ["deepseek-v4-pro", "deepseek-v4-flash", sent("deepseek-v4-pro")],
    ["deep seek", "deepseek-v4-flash", refused("settings.modelInvalid")],
    ["model\tx", "deepseek-v4-flash", refused("settings.modelInvalid")],
  ])("%j over the current %j gives %j", (draft, current, outcome) => {
    expect(customModelOutcome(draft, current)).toEqual(outcome);
  });
});

describe("MCP spec", () => {
  it.each([
    ["  files=npx -y server-files . ", sent("files=npx -y server-files .")],
    ["remote=https://host/sse", sent("remote=https://host/sse")],
    // Finer problems are the agent's to report on the server's card.
    ["bad!name=cmd", sent("bad!name=cmd")],
    ["", skipped],
    ["npx server", refused("settings.mcpSpecInvalid")],
    ["=cmd", refused("settings.mcpSpecInvalid")],
    ["name=", refused("settings.mcpSpecInvalid")],
    ["my server=cmd", refused("settings.mcpSpecInvalid")],
  ])("%j gives %j", (draft, outcome) => {
    expect(mcpSpecOutcome(draft)).toEqual(outcome);
  });
});
