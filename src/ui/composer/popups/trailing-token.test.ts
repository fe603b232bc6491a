import { describe, expect, it } from "vitest";
import {
  findTrailingToken,
  insertInPlaceOfToken,
  replaceTrailingToken,
  withoutTrailingToken,
} from "./trailing-token";

describe("findTrailingToken", () => {
  it.each([
    ["/", { kind: "slash", query: "", start: 0 }],
    ["/eff", { kind: "slash", query: "eff", start: 0 }],
    ["hello /model yo", null], // a space after the word ends the token
    ["fix @src/ui/co", { kind: "at", query: "src/ui/co", start: 4 }],
    ["line one\n@", { kind: "at", query: "", start: 9 }],
    ["tab\t/x", { kind: "slash", query: "x", start: 4 }],
    ["mail me@example.com", null], // "@" inside a word is not a token
    ["path a/b", null],
    ["@src ", null],
    ["", null],
    ["/usr/bin", { kind: "slash", query: "usr/bin", start: 0 }],
    ["@a/@b", { kind: "at", query: "a/@b", start: 0 }], // the first sign after white space opens it
  ])("%j", (draft, expected) => {
    expect(findTrailingToken(draft)).toEqual(expected);
  });

  it("looks at the end of the draft only", () => {
    expect(findTrailingToken("@src then more")).toBeNull();
  });
});

describe("rewriting the trailing token", () => {
  it.each([
    ["fix  @src/ui/co", "fix"],
    ["/he", ""],
    ["no token", "no token"],
    ["a\n  /x", "a"],
  ])("withoutTrailingToken(%j) = %j", (draft, expected) => {
    expect(withoutTrailingToken(draft)).toBe(expected);
  });

  it.each([
    ["fix @src/ui/co", "@src/", "fix @src/"],
    ["@src/ui/", "@", "@"],
    ["no token", "@x", "no token@x"],
  ])("replaceTrailingToken(%j, %j) = %j", (draft, replacement, expected) => {
    expect(replaceTrailingToken(draft, replacement)).toBe(expected);
  });

  it.each([
    ["/rev", "/review-pr", "/review-pr "],
    ["please  /rev", "/review-pr", "please /review-pr "],
    ["look at @src/ma", "@src/main.ts", "look at @src/main.ts "],
    ["@", "@README.md", "@README.md "],
  ])("insertInPlaceOfToken(%j, %j) = %j", (draft, inserted, expected) => {
    expect(insertInPlaceOfToken(draft, inserted)).toBe(expected);
  });
});
