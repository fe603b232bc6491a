import { describe, expect, it } from "vitest";
import { COMPACTION_SUMMARY_MARKER } from "../../packages/core-utils/src/compaction.ts";
import type { LoadedMessage } from "../../src/protocol.ts";
import { commandWords } from "../src/command-words.ts";
import { historyOf } from "../src/conversation.ts";

describe("the model's view of a saved conversation", () => {
  it("splits a turn into one message per model call, with each call's results after it, and drops reasoning", () => {
    const saved: LoadedMessage[] = [
      { kind: "user", text: "fix it" },
      {
        kind: "assistant",
        turn: 1,
        segments: [
          { kind: "reasoning", text: "look first" },
          { kind: "text", text: "Reading." },
          { kind: "tool", callId: "call-1-1", name: "read_file", args: '{"path":"a"}', result: "A", ok: true },
          { kind: "tool", callId: "call-1-2", name: "read_file", args: '{"path":"b"', result: "bad args", ok: false },
          { kind: "text", text: "Done." },
        ],
      },
    ];
    expect(historyOf(saved).messages).toEqual([
      { role: "user", content: "fix it" },
      {
        role: "assistant",
        content: "Reading.",
        tool_calls: [
          { id: "call-1-1", type: "function", function: { name: "read_file", arguments: '{"path":"a"}' } },
          { id: "call-1-2", type: "function", function: { name: "read_file", arguments: "{}" } },
        ],
      },
      { role: "tool", tool_call_id: "call-1-1", content: "A" },
      { role: "tool", tool_call_id: "call-1-2", content: "bad args" },
      { role: "assistant", content: "Done." },
    ]);
  });

  it("starts after the latest compaction summary and joins user messages that follow each other", () => {
    const saved: LoadedMessage[] = [
      { kind: "user", text: "old" },
      { kind: "assistant", turn: 1, segments: [{ kind: "text", text: "old answer" }] },
      { kind: "assistant", turn: 2, segments: [{ kind: "text", text: `${COMPACTION_SUMMARY_MARKER}- summary` }] },
      { kind: "user", text: "failed before any answer" },
      { kind: "assistant", turn: 3, segments: [{ kind: "reasoning", text: "only thought" }] },
      { kind: "user", text: "try again" },
    ];
    expect(historyOf(saved)).toEqual({ summary: "- summary", messages: [{ role: "user", content: "failed before any answer\n\ntry again" }] });
  });
});

describe("MCP command lines", () => {
  it.each<[string, string[] | string]>([
    ["npx -y @scope/server /tmp/dir", ["npx", "-y", "@scope/server", "/tmp/dir"]],
    ["node 'my server.js' \"a \\\"b\\\" $HOME\" c\\ d", ["node", "my server.js", 'a "b" $HOME', "c d"]],
    ["  spaced   out  ", ["spaced", "out"]],
    ["''", [""]],
    ["node 'open", "a single quote is not closed"],
    ['node "open', "a double quote is not closed"],
  ])("%j", (line, expected) => {
    expect(commandWords(line)).toEqual(expected);
  });
});
