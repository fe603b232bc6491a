import { describe, expect, it, onTestFinished, vi } from "vitest";

describe("Markdown before its late modules arrive", { timeout: 60_000 }, () => {
  // Fresh copies of the renderer's modules, in which neither module is loaded
  // yet, with the React and testing library they go with.
  async function freshRenderer() {
    vi.resetModules();
    const [{ Markdown }, block, grammars, rtl] = await Promise.all([
      import("./markdown"),
      import("./block"),
      import("./code/grammars"),
      import("@testing-library/react"),
    ]);
    onTestFinished(rtl.cleanup);
    return { Markdown, katex: block.KATEX, highlighter: grammars.HIGHLIGHTER, render: rtl.render, act: rtl.act };
  }

  it("shows formulas as their source and code as plain text, then typesets and highlights them", async () => {
    const { Markdown, katex, highlighter, render, act } = await freshRenderer();
    const text = "Inline $x^2$ here.\n\n$$\ny = 1\n$$\n\n```ts\nconst a = 1;\n```\n";
    const { container } = render(<Markdown text={text} />);
    expect(Array.from(container.querySelectorAll(".md-math-source"), (e) => e.textContent)).toEqual(["x^2", "y = 1"]);
    expect(container.querySelector(".katex")).toBeNull();
    const line = () => container.querySelector(".code-view-line")!;
    expect(line().textContent).toBe("const a = 1;");
    expect(line().querySelectorAll("span")).toHaveLength(1);

    await act(async () => {
      await Promise.all([katex.load(), highlighter.load()]);
    });
    expect(container.querySelector(".md-math-source")).toBeNull();
    expect(container.querySelectorAll(".katex")).toHaveLength(2);
    expect(container.querySelectorAll(".katex-display")).toHaveLength(1);
    expect(line().querySelectorAll("span").length).toBeGreaterThan(1);
  });

  it("asks for nothing while no block holds math or highlighted code", async () => {
    const { Markdown, katex, highlighter, render } = await freshRenderer();
    const wants = [vi.spyOn(katex, "want"), vi.spyOn(highlighter, "want")];
    // A lone dollar sign is no formula; bash is drawn as plain text anyway.
    const { container } = render(<Markdown text={"It costs $5.\n\n```bash\nls\n```\n"} />);
    expect(container.textContent).toContain("It costs $5.");
    for (const want of wants) expect(want).not.toHaveBeenCalled();
  });
});
