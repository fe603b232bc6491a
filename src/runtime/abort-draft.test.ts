import { describe, expect, it } from "vitest";
import { nextAbortDraftCandidate, restoreAbortedDraft } from "./abort-draft";

describe("nextAbortDraftCandidate", () => {
  it.each([
    [{ type: "record", source: "user_input", text: "  fix the build  " }, "fix the build"],
    [{ type: "record", source: "skill_run", text: "/review-pr 42" }, "/review-pr 42"],
    [{ type: "record", source: "btw", text: "/btw what time is it" }, null],
    [{ type: "record", source: "user_input", text: "   " }, null],
    [{ type: "clear" }, null],
  ] as const)("%j → %j", (change, expected) => {
    expect(nextAbortDraftCandidate(change)).toBe(expected);
  });
});

describe("restoreAbortedDraft", () => {
  it.each([
    ["", "fix the build", "fix the build"],
    ["  \n ", "fix the build", "fix the build"],
    ["something new", "fix the build", null],
    ["", null, null],
    ["", "   ", null],
  ])("draft %j with candidate %j → %j", (draft, candidate, expected) => {
    expect(restoreAbortedDraft(draft, candidate)).toBe(expected);
  });
});
