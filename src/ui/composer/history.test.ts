import fc from "fast-check";
import { describe, expect, it } from "vitest";
import {
  EMPTY_HISTORY,
  HISTORY_LIMIT,
  recordHistory,
  stepBack,
  stepForward,
  type ComposerHistory,
} from "./history";

const withEntries = (...entries: string[]) => entries.reduce(recordHistory, EMPTY_HISTORY);

describe("composer history", () => {
  it("steps back from the newest entry and forward to the draft being typed", () => {
    let h: ComposerHistory = withEntries("one", "two", "three");
    const drafts: string[] = [];
    let draft = "typing";
    for (let i = 0; i < 3; i++) {
      const step = stepBack(h, draft)!;
      h = step.history;
      draft = step.draft;
      drafts.push(draft);
    }
    expect(drafts).toEqual(["three", "two", "one"]);
    expect(stepBack(h, draft)).toBeNull(); // nothing older

    const forward: string[] = [];
    for (let step = stepForward(h); step; step = stepForward(h)) {
      h = step.history;
      forward.push(step.draft);
    }
    expect(forward).toEqual(["two", "three", "typing"]);
    expect(h.index).toBe(-1);
  });

  it("keeps the draft saved at the first step, not the entries shown since", () => {
    let h = withEntries("a", "b");
    h = stepBack(h, "mine")!.history;
    h = stepBack(h, "b")!.history;
    h = stepForward(h)!.history;
    expect(stepForward(h)!.draft).toBe("mine");
  });

  it("does nothing with an empty history or when not browsing", () => {
    expect(stepBack(EMPTY_HISTORY, "x")).toBeNull();
    expect(stepForward(EMPTY_HISTORY)).toBeNull();
    expect(stepForward(withEntries("a"))).toBeNull();
  });

  it("recording ends browsing", () => {
    const browsing = stepBack(withEntries("a", "b"), "draft")!.history;
    const h = recordHistory(browsing, "c");
    expect(h.index).toBe(-1);
    expect(stepBack(h, "")!.draft).toBe("c");
  });

  it(`keeps the newest ${HISTORY_LIMIT} entries`, () => {
    fc.assert(
      fc.property(fc.array(fc.string(), { maxLength: 250 }), (texts) => {
        const h = texts.reduce(recordHistory, EMPTY_HISTORY);
        expect(h.entries).toEqual(texts.slice(-HISTORY_LIMIT));
      }),
      { numRuns: 50 },
    );
  });
});
