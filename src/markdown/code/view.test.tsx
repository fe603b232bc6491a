import { act, render } from "@testing-library/react";
import { afterEach, beforeAll, describe, expect, it } from "vitest";
import { CodeView } from "./view";
import { HIGHLIGHTER } from "./grammars";

const colorOf = (c: HTMLElement, text: string) =>
  Array.from(c.querySelectorAll<HTMLElement>(".code-view-line span")).find((s) => s.textContent === text)?.style.color;

beforeAll(() => HIGHLIGHTER.load());
afterEach(() => document.documentElement.removeAttribute("data-theme"));

describe("CodeView", () => {
  it("draws one numbered row per line from the start line", () => {
    const { container } = render(<CodeView code={"a\n\nc"} language="text" startLine={9} />);
    const rows = Array.from(container.querySelectorAll(".code-view-row"));
    expect(rows.map((r) => r.querySelector(".code-view-ln")?.textContent)).toEqual(["9", "10", "11"]);
    expect(rows.map((r) => r.querySelector(".code-view-line")?.textContent)).toEqual(["a", "", "c"]);
  });

  it("can leave out line numbers", () => {
    const { container } = render(<CodeView code="x" language="js" showLineNumbers={false} />);
    expect(container.querySelector(".code-view-ln")).toBeNull();
  });

  it.each([
    ["rust", "fn main() {}", "fn"],
    ["TypeScript", "const a: number = 1;", "const"],
    ["py", "def f(): pass", "def"],
    ["tsx", "const e = <div className='x' />;", "const"],
    ["yml", "key: value", "key"],
  ])("highlights %s", (language, code, keyword) => {
    const { container } = render(<CodeView code={code} language={language} />);
    expect(colorOf(container, keyword)).not.toBe("#dde1ea");
    expect(container.querySelectorAll(".code-view-line span").length).toBeGreaterThan(1);
  });

  it.each(["bash", "sh", "java", "csharp", "toml", "n4js", "text", ""])("draws %j as plain text", (language) => {
    const { container } = render(<CodeView code="if x then y; // z" language={language} />);
    const spans = container.querySelectorAll(".code-view-line span");
    expect(spans).toHaveLength(1);
    expect(spans[0].textContent).toBe("if x then y; // z");
  });

  it("follows the document's theme marker at once", async () => {
    document.documentElement.setAttribute("data-theme", "dark");
    const { container } = render(<CodeView code={"const a = 1; // note"} language="js" />);
    expect(colorOf(container, "const")).toBe("#b4a8f0");
    expect(colorOf(container, "// note")).toBe("#6d6e80");

    await act(async () => document.documentElement.setAttribute("data-theme", "light"));
    expect(colorOf(container, "const")).toBe("#d73a49");
    expect(colorOf(container, "// note")).toBe("#6a737d");
    expect(container.querySelector(".code-view")?.getAttribute("data-palette")).toBe("light");

    // Any marker other than "light" means the dark palette.
    await act(async () => document.documentElement.setAttribute("data-theme", "sepia"));
    expect(colorOf(container, "const")).toBe("#b4a8f0");
  });

  it("gives function names weight and comments slant", () => {
    const { container } = render(<CodeView code={"// c\nfoo();"} language="js" />);
    const tokens = Array.from(container.querySelectorAll<HTMLElement>(".code-view-line span"));
    const comment = tokens.find((s) => s.textContent === "// c")!;
    const fn = tokens.find((s) => s.textContent === "foo")!;
    expect(comment.style.fontStyle).toBe("italic");
    expect(fn.style.fontWeight).toBe("500");
    expect(fn.style.color).toBe("#84b9e8");
  });
});
