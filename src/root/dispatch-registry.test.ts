import { describe, expect, it } from "vitest";
import type { Action } from "../state/types";
import { DispatchRegistry } from "./dispatch-registry";

const ready = (tabId: string): Action => ({ t: "incoming", event: { type: "$ready", tabId } });
const text = (chars: number): Action => ({ t: "batch_delta", items: [{ turn: 1, channel: "content", text: "x".repeat(chars) }] });

function setup(limits = { unknown: { actions: 3, chars: 1_000 }, announced: { actions: 6, chars: 2_000 } }) {
  const warnings: string[] = [];
  const registry = new DispatchRegistry(limits, (w) => warnings.push(w));
  const sinkOf = (tabId: string) => {
    const got: Action[] = [];
    registry.register(tabId, (a) => got.push(a));
    return got;
  };
  return { registry, warnings, sinkOf };
}

describe("DispatchRegistry", () => {
  it("holds actions for a tab until it registers, then hands them over in order", () => {
    const { registry, warnings, sinkOf } = setup();
    registry.deliver("t1", ready("t1"));
    registry.deliver("t1", text(10));
    const got = sinkOf("t1");
    expect(got).toEqual([ready("t1"), text(10)]);
    registry.deliver("t1", text(20));
    expect(got).toHaveLength(3);
    expect(warnings).toEqual([]);
  });

  it.each([
    ["too many actions", [ready("ghost"), ready("ghost"), ready("ghost"), ready("ghost")]],
    ["too much text", [text(600), text(600)]],
  ])("drops what a tab that never opens holds: %s", (_, actions) => {
    const { registry, warnings, sinkOf } = setup();
    for (const action of actions) registry.deliver("ghost", action);
    expect(warnings).toEqual([
      `[veldrane] dropped ${actions.length} events held for tab "ghost", which has not opened; later ones are dropped the same way until it opens`,
    ]);
    // What comes later for a tab never announced is not held at all, and not warned about again.
    for (let i = 0; i < 10; i++) registry.deliver("ghost", ready("ghost"));
    expect(warnings).toHaveLength(1);
    const got = sinkOf("ghost");
    expect(got).toEqual([]);
    // Once it opens, it gets what comes from then on.
    registry.deliver("ghost", text(5));
    expect(got).toEqual([text(5)]);
  });

  it("a flooded tab that is announced after all holds again", () => {
    const { registry, sinkOf } = setup();
    for (let i = 0; i < 4; i++) registry.deliver("late", ready("late"));
    registry.deliver("late", ready("late"));
    registry.announce("late");
    registry.deliver("late", text(5));
    expect(sinkOf("late")).toEqual([text(5)]);
  });

  it("an announced tab may hold more while its runtime starts", () => {
    const { registry, warnings, sinkOf } = setup();
    registry.announce("t");
    for (let i = 0; i < 5; i++) registry.deliver("t", ready("t"));
    registry.deliver("t", text(900));
    expect(warnings).toEqual([]);
    expect(sinkOf("t")).toHaveLength(6);
    for (let i = 0; i < 7; i++) registry.deliver("u", ready("u"));
    expect(warnings).toHaveLength(1);
  });

  it("another tab's actions are not counted against it", () => {
    const { registry, warnings, sinkOf } = setup();
    for (let i = 0; i < 3; i++) registry.deliver("a", ready("a"));
    for (let i = 0; i < 3; i++) registry.deliver("b", ready("b"));
    expect(warnings).toEqual([]);
    expect(sinkOf("a")).toHaveLength(3);
    expect(sinkOf("b")).toHaveLength(3);
  });

  it("a tab that opens after a drop is warned about again if it drops again later", () => {
    const { registry, warnings, sinkOf } = setup();
    for (let i = 0; i < 4; i++) registry.deliver("t", ready("t"));
    sinkOf("t");
    registry.register("t", null);
    for (let i = 0; i < 4; i++) registry.deliver("t", ready("t"));
    expect(warnings).toHaveLength(2);
  });
});
