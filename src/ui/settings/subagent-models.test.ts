import { describe, expect, it } from "vitest";
import { memoryKindLabel } from "./memory-kind";
import { subagentModelOf, withSubagentModel } from "./subagent-models";

describe("subagent models", () => {
  it.each([
    [undefined, "review", "flash"],
    [{}, "review", "flash"],
    [{ review: "pro" }, "review", "pro"],
    [{ other: "pro" }, "review", "flash"],
  ] as const)("in %j the skill %s runs on %s", (models, skill, model) => {
    expect(subagentModelOf(models, skill)).toBe(model);
  });

  it("sends the entries present plus the changed one, never the defaults of skills without one", () => {
    expect(withSubagentModel(undefined, "docs", "pro")).toEqual({ docs: "pro" });
    expect(withSubagentModel({ review: "pro" }, "docs", "flash")).toEqual({ review: "pro", docs: "flash" });
    const before = { review: "pro" } as const;
    withSubagentModel(before, "review", "flash");
    expect(before).toEqual({ review: "pro" });
  });
});

describe("memory kinds", () => {
  it.each([
    ["user_pref", "user pref"],
    ["project_fact_note", "project fact_note"],
    ["note", "note"],
    ["", ""],
  ])("%j shows as %j", (kind, label) => {
    expect(memoryKindLabel(kind)).toBe(label);
  });
});
