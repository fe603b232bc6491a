import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { applyIncoming } from "./apply-incoming";
import { collapseDeltas } from "./apply-delta-batch";
import { reduce } from "./reduce";
import { assistant, stateWith, tool, user } from "../test-support/state-fixtures";
import type { Action, AssistantSegment, ChatMessage, DeltaBatchItem, State } from "./types";

const segment: fc.Arbitrary<AssistantSegment> = fc.oneof(
  fc.record({ kind: fc.constant("text" as const), text: fc.string({ maxLength: 4 }) }),
  fc.record({ kind: fc.constant("reasoning" as const), text: fc.string({ maxLength: 4 }) }),
  fc.constantFrom("c1", "c2", "c3").map((id) => tool(id)),
);

// Turn 2 appears twice on purpose: every assistant message of a turn gets
// its text, and status items sit between them.
const conversation: fc.Arbitrary<ChatMessage[]> = fc
  .tuple(fc.array(segment, { maxLength: 4 }), fc.array(segment, { maxLength: 4 }), fc.array(segment, { maxLength: 4 }))
  .map(([a, b, c]) => [
    user(1),
    assistant(1, a),
    { kind: "status", text: "note" },
    assistant(2, b),
    assistant(2, c, false),
    user(3),
  ]);

const delta: fc.Arbitrary<DeltaBatchItem> = fc.record({
  turn: fc.integer({ min: 0, max: 3 }),
  channel: fc.constantFrom("content" as const, "reasoning" as const),
  text: fc.string({ maxLength: 6 }),
});

describe("batch_delta", () => {
  it("equals applying the same deltas one by one as model.delta events", () => {
    fc.assert(
      fc.property(conversation, fc.array(delta, { maxLength: 40 }), (messages, items) => {
        const start = stateWith({ messages });
        const batched = reduce(start, { t: "batch_delta", items });
        const oneByOne = items.reduce(
          (s, d) => applyIncoming(s, { type: "model.delta", tabId: "t", turn: d.turn, channel: d.channel, text: d.text }),
          start,
        );
        expect(batched).toEqual(oneByOne);
      }),
      { numRuns: 300 },
    );
  });

  it("keeps every message of other turns, and the list itself when nothing lands", () => {
    fc.assert(
      fc.property(conversation, fc.array(delta, { maxLength: 20 }), (messages, items) => {
        const start = stateWith({ messages });
        const next = reduce(start, { t: "batch_delta", items });
        const turns = new Set(items.map((d) => d.turn));
        start.messages.forEach((m, i) => {
          if (m.kind !== "assistant" || !turns.has(m.turn)) expect(next.messages[i]).toBe(m);
        });
        if (!items.some((d) => d.turn === 1 || d.turn === 2)) expect(next).toBe(start);
      }),
    );
  });

  it("joins neighbouring pieces of one turn and channel only", () => {
    expect(
      collapseDeltas([
        { turn: 1, channel: "content", text: "a" },
        { turn: 1, channel: "content", text: "b" },
        { turn: 1, channel: "reasoning", text: "r" },
        { turn: 1, channel: "content", text: "c" },
        { turn: 2, channel: "content", text: "d" },
      ]),
    ).toEqual([
      { turn: 1, channel: "content", text: "ab" },
      { turn: 1, channel: "reasoning", text: "r" },
      { turn: 1, channel: "content", text: "c" },
      { turn: 2, channel: "content", text: "d" },
    ]);
  });
});

describe("structural sharing", () => {
  // Actions that change at most the assistant messages of one turn, or the
  // messages holding one tool call, and append at the end.
  const action: fc.Arbitrary<Action> = fc.oneof(
    delta.map((d): Action => ({ t: "incoming", event: { type: "model.delta", ...d } })),
    fc.array(delta, { maxLength: 5 }).map((items): Action => ({ t: "batch_delta", items })),
    fc.integer({ min: 0, max: 3 }).map((turn): Action => ({ t: "incoming", event: { type: "model.final", turn } })),
    fc.integer({ min: 0, max: 3 }).map((turn): Action => ({ t: "incoming", event: { type: "model.turn.started", turn, model: "m" } })),
    fc
      .tuple(fc.integer({ min: 0, max: 3 }), fc.constantFrom("c1", "c4"))
      .map(([turn, callId]): Action => ({ t: "incoming", event: { type: "tool.preparing", turn, callId, name: "x" } })),
    fc
      .tuple(fc.integer({ min: 0, max: 3 }), fc.constantFrom("c1", "c4"))
      .map(([turn, callId]): Action => ({
        t: "incoming",
        event: { type: "tool.intent", turn, callId, name: "read_file", args: '{"path":"a"}' },
      })),
    fc.constantFrom("c1", "c2", "c9").map((callId): Action => ({ t: "incoming", event: { type: "tool.result", callId, output: "o", ok: true } })),
    fc.constant<Action>({ t: "send_user", text: "x", clientId: "c-1" }),
    fc.constant<Action>({ t: "push_status", text: "s" }),
    fc.constant<Action>({ t: "resolve_confirm", id: 1 }),
    fc.constant<Action>({ t: "enqueue_send", text: "q" }),
  );

  function touches(a: Action, m: ChatMessage): boolean {
    if (m.kind !== "assistant") return false;
    if (a.t === "batch_delta") return a.items.some((d) => d.turn === m.turn);
    if (a.t !== "incoming") return false;
    const e = a.event;
    if (e.type === "tool.result") return m.segments.some((s) => s.kind === "tool" && s.callId === e.callId);
    return "turn" in e && e.turn === m.turn;
  }

  it("every message an action does not touch keeps its identity", () => {
    fc.assert(
      fc.property(conversation, fc.array(action, { minLength: 1, maxLength: 12 }), (messages, actions) => {
        let state: State = stateWith({ messages });
        for (const a of actions) {
          const next = reduce(state, a);
          state.messages.forEach((m, i) => {
            if (!touches(a, m)) expect(next.messages[i]).toBe(m);
          });
          if (!a.t.startsWith("incoming") && a.t !== "batch_delta") {
            expect(next.sessionFiles).toBe(state.sessionFiles);
          }
          state = next;
        }
      }),
      { numRuns: 200 },
    );
  });
});
