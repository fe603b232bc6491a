import { describe, expect, it } from "vitest";
import { delimiterStretches, normalizeMathDelimiters } from "./math-delimiters";

describe("normalizeMathDelimiters", () => {
  it.each([
    ["no math at all", "no math at all"],
    [String.raw`\[ x^2 \]`, "$$ x^2 $$"],
    [String.raw`inline \(a+b\) here`, "inline $a+b$ here"],
    [String.raw`\[\begin{pmatrix} a \\[2pt] b \end{pmatrix}\]`, String.raw`$$\begin{pmatrix} a \\[2pt] b \end{pmatrix}$$`],
    [String.raw`\\[`, String.raw`\\[`],
    [String.raw`\\\[`, String.raw`\\\[`],
    ["\\[\nE = mc^2\n\\]", "$$\nE = mc^2\n$$"],
    [String.raw`a \\ b`, String.raw`a \\ b`],
    [String.raw`$already$ and $$display$$`, String.raw`$already$ and $$display$$`],
    // Only pairs: an unclosed "$$" would take the rest of the answer into one formula.
    [String.raw`type \[ to open, \( too`, String.raw`type \[ to open, \( too`],
    [String.raw`\[ a \] and \[ b`, String.raw`$$ a $$ and \[ b`],
    ["\\[\n\n```\\[", "\\[\n\n```\\["],
    // Found by the property test: a pair inside a pair, and pairs that cross, turn in one go.
    [String.raw`\[\(\)\]`, "$$$$$$"],
    [String.raw`\[ \( \] \)`, "$$ $ $$ $"],
  ])("%j → %j", (input, output) => {
    expect(normalizeMathDelimiters(input)).toBe(output);
  });

  it.each([
    ["a fenced block", "```python\nre.compile(r\"\\[(\\d+)\\]\")\n```", "```python\nre.compile(r\"\\[(\\d+)\\]\")\n```"],
    ["a tilde fence with a longer closer", "~~~\n\\(x\\)\n~~~~\n\\(y\\)", "~~~\n\\(x\\)\n~~~~\n$y$"],
    ["a code span", "use `\\[a-z\\]` or \\(x\\)", "use `\\[a-z\\]` or $x$"],
    ["a double-backtick span", "``a ` \\( b`` \\(c\\)", "``a ` \\( b`` $c$"],
    ["an indented fence in a list", "- item\n  ```\n  \\[x\\]\n  ```\n\\[y\\]", "- item\n  ```\n  \\[x\\]\n  ```\n$$y$$"],
    ["a fence in a list item, closed by the item's end", "- item\n  ```\n\n\\[\nx\n\\]", "- item\n  ```\n\n$$\nx\n$$"],
    ["a fence in a quote, closed by the quote's end", "> ```\n> \\(a\\)\n\n\\(b\\)", "> ```\n> \\(a\\)\n\n$b$"],
    ["an unclosed fence (still streaming)", "\\(a\\)\n```\n\\(b\\)", "$a$\n```\n\\(b\\)"],
  ])("leaves code as written: %s", (_label, input, output) => {
    expect(normalizeMathDelimiters(input)).toBe(output);
  });

  it("does not treat an unmatched backtick as a span across paragraphs", () => {
    expect(normalizeMathDelimiters("a ` b\n\n\\(x\\) `c`")).toBe("a ` b\n\n$x$ `c`");
  });

  it("does not take a backtick line with backticks in its info string for a fence", () => {
    expect(normalizeMathDelimiters("```a``` \\(x\\)\n\\(y\\)")).toBe("```a``` $x$\n$y$");
  });
});

describe("stretches across which delimiters may pair", () => {
  it.each<[string, string, Array<[number, number]>]>([
    ["none", "plain $x$ text", []],
    ["a pair of each kind", "\\[a\\] and \\(b\\)", [[0, 3], [10, 13]]],
    ["an opener still waiting for its closer", "x \\[ y", [[2, Infinity]]],
    ["a pair nested in a pair runs to the outer closer", "\\[ \\[ x \\] y \\]", [[0, 13]]],
    ["a stray closer opens nothing", "\\] a \\(b\\)", [[5, 8]]],
    ["TeX's spaced line break is no opener", "a \\\\[2pt] b", []],
  ])("%s", (_label, text, stretches) => {
    expect(delimiterStretches(text)).toEqual(stretches);
  });
});
