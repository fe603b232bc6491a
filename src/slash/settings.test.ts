import { describe, expect, it } from "vitest";
import { buildSlashSettingsDescriptors, parseSlashSettingsCommand } from "./settings";

describe("parseSlashSettingsCommand", () => {
  it.each([
    ["/effort max", { type: "reasoningEffort", reasoningEffort: "max" }],
    ["/EFFORT MAX", { type: "reasoningEffort", reasoningEffort: "max" }],
    ["  /effort low  ", { type: "reasoningEffort", reasoningEffort: "low" }],
    ["/plan", { type: "editMode", editMode: "plan" }],
    ["/plan yolo", { type: "editMode", editMode: "yolo" }],
    ["/Plan\tReview", { type: "editMode", editMode: "review" }],
    ["/model auto", { type: "editMode", editMode: "auto" }],
    ["/mode yolo", { type: "editMode", editMode: "yolo" }],
  ])("%j is a settings command", (text, expected) => {
    expect(parseSlashSettingsCommand(text)).toEqual(expected);
  });

  it.each([
    "/effort",
    "/effort extreme",
    "/effort max now",
    "/effort\nmax",
    "/model deepseek-v4-pro",
    "/model",
    "/mode",
    "/plan the migration",
    "/review",
    "effort max",
    "/ plan",
    "",
  ])("%j is not", (text) => {
    expect(parseSlashSettingsCommand(text)).toBeNull();
  });
});

describe("buildSlashSettingsDescriptors", () => {
  it("lists the twelve entries in the list's order, each parsing to its own action", () => {
    const descriptors = buildSlashSettingsDescriptors();
    expect(descriptors.map((d) => d.cmd)).toEqual([
      "/model plan",
      "/model review",
      "/model auto",
      "/model yolo",
      "/plan",
      "/plan review",
      "/plan auto",
      "/plan yolo",
      "/effort low",
      "/effort medium",
      "/effort high",
      "/effort max",
    ]);
    for (const d of descriptors) expect(parseSlashSettingsCommand(d.cmd)).toEqual(d.action);
  });
});
