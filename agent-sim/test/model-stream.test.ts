import { describe, expect, it } from "vitest";
import { CallAccumulator } from "../src/model-stream.ts";
import { usageFromReport } from "../src/pricing.ts";

/** Chunks as services really send them: one chat.completion.chunk per server-sent event. */
const choice = (delta: Record<string, unknown>, finish_reason: string | null = null) => ({
  object: "chat.completion.chunk",
  choices: [{ index: 0, delta, finish_reason }],
});

function feed(chunks: unknown[]) {
  const acc = new CallAccumulator();
  const parts = chunks.flatMap((c) => acc.push(c));
  return { acc, parts };
}

describe("a streamed call, as different services send it", () => {
  it("gathers DeepSeek's reasoning, answer and usage on the last choice chunk", () => {
    const { acc, parts } = feed([
      choice({ role: "assistant", content: null, reasoning_content: "" }),
      choice({ content: null, reasoning_content: "Think" }),
      choice({ content: null, reasoning_content: "ing." }),
      choice({ content: "Hel", reasoning_content: null }),
      choice({ content: "lo" }),
      { ...choice({ content: "" }, "stop"), usage: { prompt_tokens: 10, completion_tokens: 3, prompt_cache_hit_tokens: 8, prompt_cache_miss_tokens: 2 } },
    ]);
    expect(parts).toEqual([
      { kind: "reasoning", text: "Think" },
      { kind: "reasoning", text: "ing." },
      { kind: "content", text: "Hel" },
      { kind: "content", text: "lo" },
    ]);
    expect(acc).toMatchObject({ content: "Hello", reasoning: "Thinking.", finishReason: "stop", finished: true });
    expect(usageFromReport(acc.usage)).toEqual({ prompt_tokens: 10, prompt_cache_hit_tokens: 8, prompt_cache_miss_tokens: 2, completion_tokens: 3 });
  });

  it("reads OpenAI's tool call fragments by index and the usage chunk without choices", () => {
    const { acc, parts } = feed([
      choice({ role: "assistant", content: null, tool_calls: [{ index: 0, id: "call_a", type: "function", function: { name: "read_file", arguments: "" } }] }),
      choice({ tool_calls: [{ index: 0, function: { arguments: '{"pa' } }] }),
      choice({ tool_calls: [{ index: 1, id: "call_b", type: "function", function: { name: "git_status", arguments: "{}" } }] }),
      choice({ tool_calls: [{ index: 0, function: { arguments: 'th":"a.ts"}' } }] }),
      choice({}, "tool_calls"),
      { object: "chat.completion.chunk", choices: [], usage: { prompt_tokens: 100, completion_tokens: 9, prompt_tokens_details: { cached_tokens: 64 } } },
    ]);
    expect(parts.map((p) => p.kind)).toEqual(["tool_named", "tool_named"]);
    expect(acc.calls).toEqual([
      { id: "call_a", name: "read_file", args: '{"path":"a.ts"}' },
      { id: "call_b", name: "git_status", args: "{}" },
    ]);
    expect(usageFromReport(acc.usage)).toEqual({ prompt_tokens: 100, prompt_cache_hit_tokens: 64, prompt_cache_miss_tokens: 36, completion_tokens: 9 });
  });

  it("takes whole tool calls without an index, arguments as an object, and a repeated name once", () => {
    const { acc } = feed([
      choice({ content: "", tool_calls: [{ id: "c1", function: { name: "list_dir", arguments: { path: "src" } } }, { id: "c2", function: { name: "read_file", arguments: '{"path":"x"}' } }] }),
      choice({ tool_calls: [{ index: 7, function: { name: "edit_file", arguments: '{"a":' } }] }),
      choice({ tool_calls: [{ index: 7, function: { name: "edit_file", arguments: "1}" } }] }),
      choice({}, "stop"),
    ]);
    expect(acc.calls.map((c) => [c.name, c.args])).toEqual([
      ["list_dir", '{"path":"src"}'],
      ["read_file", '{"path":"x"}'],
      ["edit_file", '{"a":1}'],
    ]);
  });

  it("takes Ollama's `reasoning` field, and skips what it cannot read", () => {
    const { acc, parts } = feed([null, 42, "text", { choices: "no" }, { choices: [{ index: 1, delta: { content: "other choice" } }] }, choice({ reasoning: "hmm", content: 5 })]);
    expect(parts).toEqual([{ kind: "reasoning", text: "hmm" }]);
    expect(acc.content).toBe("");
    expect(acc.finished).toBe(false);
  });
});

describe("usage reports", () => {
  it.each([
    ["nothing", undefined, undefined],
    ["an empty block", {}, undefined],
    ["prompt tokens only", { prompt_tokens: 50 }, { prompt_tokens: 50, prompt_cache_hit_tokens: 0, prompt_cache_miss_tokens: 50, completion_tokens: 0 }],
    ["hits and misses without a prompt total", { prompt_cache_hit_tokens: 30, prompt_cache_miss_tokens: 20, completion_tokens: 1 }, { prompt_tokens: 50, prompt_cache_hit_tokens: 30, prompt_cache_miss_tokens: 20, completion_tokens: 1 }],
    ["nonsense numbers", { prompt_tokens: -3, completion_tokens: "7" }, undefined],
  ])("%s", (_name, raw, expected) => {
    expect(usageFromReport(raw)).toEqual(expected);
  });
});
