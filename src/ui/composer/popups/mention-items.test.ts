import { describe, expect, it } from "vitest";
import { buildMentionItems, directoryQuery, mentionParent } from "./mention-items";

describe("mentionParent", () => {
  it.each([
    ["src/ui/co", "src/"],
    ["src/ui/", "src/"],
    ["src/", ""],
    ["src", null],
    ["", null],
    ["/", null],
    ["a/b/c/d", "a/b/"],
    ["src\\ui\\co", "src/"], // backslashes count as slashes
  ])("%j → %j", (query, expected) => {
    expect(mentionParent(query)).toBe(expected);
  });
});

describe("buildMentionItems", () => {
  const results = { nonce: 4, query: "src/ui/co", results: ["src/ui/composer.tsx", "src/ui/components/", "src\\win\\"] };

  it("puts the parent entry first and marks folders by their trailing separator", () => {
    expect(buildMentionItems(results, 4, "src/ui/co")).toEqual([
      { name: "..", kind: "dir", desc: "↑ src/" },
      { name: "src/ui/composer.tsx", kind: "file", desc: "src/ui/composer.tsx" },
      { name: "src/ui/components/", kind: "dir", desc: "src/ui/components/" },
      { name: "src\\win\\", kind: "dir", desc: "src\\win\\" },
    ]);
  });

  it("names the workspace root when the parent is empty", () => {
    expect(buildMentionItems(null, 1, "src/")[0]).toEqual({ name: "..", kind: "dir", desc: "↑ workspace root" });
  });

  it("ignores results answering an older query", () => {
    expect(buildMentionItems(results, 5, "src")).toEqual([]);
    expect(buildMentionItems(results, 5, "src/ui/com").map((i) => i.name)).toEqual([".."]);
  });
});

describe("directoryQuery", () => {
  it.each([
    ["src", "src/"],
    ["src/", "src/"],
    ["src//", "src/"],
    ["lib\\", "lib/"],
  ])("%j → %j", (name, expected) => {
    expect(directoryQuery(name)).toBe(expected);
  });
});
