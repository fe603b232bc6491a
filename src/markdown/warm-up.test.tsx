import { describe, expect, it, onTestFinished, vi } from "vitest";

describe("warming the renderer up after start-up", { timeout: 60_000 }, () => {
  // Fresh copies of the renderer's modules, in which the highlighter is not loaded yet.
  async function fresh() {
    vi.resetModules();
    const [warm, { Markdown }, grammars, splitter, rtl] = await Promise.all([
      import("./warm-up"),
      import("./markdown"),
      import("./code/grammars"),
      import("./block-splitter"),
      import("@testing-library/react"),
    ]);
    onTestFinished(rtl.cleanup);
    return { ...warm, Markdown, highlighter: grammars.HIGHLIGHTER, splitBlocks: splitter.splitBlocks, render: rtl.render };
  }

  it("streams a sample that the splitter cuts into many blocks, each of which renders", async () => {
    const { warmUpSample, warmUpMarkdown, splitBlocks } = await fresh();
    const sample = warmUpSample();
    // A sample read as one block would warm only a whole-text parse, not the streaming path.
    let split = null as ReturnType<typeof splitBlocks> | null;
    for (let end = 80; end < sample.length + 80; end += 80) split = splitBlocks(split, sample.slice(0, end));
    expect(split!.done.length).toBeGreaterThan(20);
    expect(split!.blocks.join("")).toBe(sample);
    expect(() => warmUpMarkdown(sample)).not.toThrow();
  });

  it("has the highlighter there once the page is quiet, so the first code block is coloured when first drawn", async () => {
    vi.useFakeTimers();
    onTestFinished(() => {
      vi.useRealTimers();
    });
    const { scheduleWarmUp, WARM_UP_DELAY_MS, Markdown, highlighter, render } = await fresh();
    scheduleWarmUp();
    await vi.advanceTimersByTimeAsync(WARM_UP_DELAY_MS - 1);
    expect(highlighter.current()).toBeNull();
    await vi.advanceTimersByTimeAsync(1);
    vi.useRealTimers();
    await vi.waitFor(() => expect(highlighter.current()).not.toBeNull());
    const { container } = render(<Markdown text={"```ts\nconst a = 1;\n```\n"} />);
    expect(container.querySelector(".code-view-line")!.querySelectorAll("span").length).toBeGreaterThan(1);
  });
});
