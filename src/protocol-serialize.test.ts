import { describe, expect, it } from "vitest";
import { serializeCommand, serializeRootCommand, serializeTabCommand } from "./protocol-serialize";
import type { OutgoingCommand, TabCommand } from "./protocol";

describe("serializeCommand", () => {
  it.each<[OutgoingCommand, string]>([
    [{ cmd: "desktop_resync" }, '{"cmd":"desktop_resync"}'],
    [{ cmd: "tab_open" }, '{"cmd":"tab_open"}'],
    [{ tabId: "t1", cmd: "tab_close" }, '{"cmd":"tab_close","tabId":"t1"}'],
    [{ tabId: "t1", cmd: "tab_activate" }, '{"cmd":"tab_activate","tabId":"t1"}'],
    [{ text: "hi", cmd: "user_input", tabId: "t1" }, '{"tabId":"t1","cmd":"user_input","text":"hi"}'],
    [
      { cmd: "confirm_response", id: 3, response: { type: "always_allow", prefix: "npm test" }, tabId: "a" },
      '{"tabId":"a","cmd":"confirm_response","id":3,"response":{"type":"always_allow","prefix":"npm test"}}',
    ],
    [
      { cmd: "settings_save", tabId: "a", budgetUsd: null, webSearchEndpoint: null },
      '{"tabId":"a","cmd":"settings_save","budgetUsd":null,"webSearchEndpoint":null}',
    ],
  ])("orders the keys of %j", (command, line) => {
    expect(serializeCommand(command)).toBe(line);
  });

  it("leaves absent fields out and keeps line breaks escaped on one line", () => {
    const line = serializeTabCommand("t", { cmd: "skill_run", name: "review", args: undefined });
    expect(line).toBe('{"tabId":"t","cmd":"skill_run","name":"review"}');
    const multi = serializeTabCommand("t", { cmd: "user_input", text: "a\nb\r\nc" });
    expect(multi).not.toMatch(/[\r\n]/);
    expect(JSON.parse(multi).text).toBe("a\nb\r\nc");
  });

  it("puts the sending tab's id first even when the command object carries another", () => {
    const stray = { cmd: "abort", tabId: "other" } as unknown as TabCommand;
    expect(serializeTabCommand("mine", stray)).toBe('{"tabId":"mine","cmd":"abort"}');
  });

  it("serializes root commands with cmd first", () => {
    expect(serializeRootCommand({ tabId: "x", cmd: "tab_close" } as never)).toBe('{"cmd":"tab_close","tabId":"x"}');
  });
});
