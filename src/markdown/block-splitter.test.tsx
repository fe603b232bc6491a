import { renderToStaticMarkup } from "react-dom/server";
import { act, render } from "@testing-library/react";
import fc from "fast-check";
import { describe, expect, it, vi } from "vitest";
import { blocksToDraw, Markdown } from "./markdown";
import { blockCuts, CUT_AT_ONCE_CHARS, mayCutIn, PARSE_TAIL_CHARS, splitBlocks, type BlockSplit } from "./block-splitter";
import { MarkdownBlock } from "./block";
import { lineCuts } from "./line-cuts";
import { PAGE_BLOCKS } from "./pages";
import { drawBudget } from "./draw-budget";
import { ThreadFollowing, ThreadScroller } from "../ui/thread/thread-scroller";

/**
 * Feeds `text` to the splitter in pieces of `size` characters, as a stream
 * would. `parseTailChars` 0: the parser cuts wherever the lines prove no cut.
 */
function stream(text: string, size: number, parseTailChars = PARSE_TAIL_CHARS): BlockSplit {
  let split: BlockSplit | null = splitBlocks(null, "", parseTailChars);
  for (let end = size; end < text.length + size; end += size) split = splitBlocks(split, text.slice(0, end), parseTailChars);
  return split!;
}

// Both ways of finding cuts: the lines first, and the parser only for a long tail; or the parser whenever the lines prove none.
const PARSE_SETTINGS = [PARSE_TAIL_CHARS, 0];

// Whitespace between block elements differs between one render and several.
const html = (blocks: readonly string[]) =>
  renderToStaticMarkup(
    <>
      {blocks.map((b, i) => (
        <MarkdownBlock key={i} source={b} />
      ))}
    </>,
  ).replace(/>\s+</g, "><");

const DOCUMENTS: Array<[string, string, boolean]> = [
  ["headings and paragraphs", "# Title\n\nFirst para\nwith a break.\n\n## Second\n\nText **bold**.\n\nSetext\n===\n\nEnd", true],
  ["a loose list spanning blank lines", "Intro\n\n- one\n\n- two\n\n  continued\n\n- three\n\nAfter", true],
  ["an ordered list with a start", "3. c\n\n4. d\n\n   more d\n\n10. j\n\nDone", true],
  ["list items interrupted by lists of another kind", "- a\n- b\n\n* c\n\n1. d\n\n2) e", true],
  ["nested lists with code in an item", "- a\n  - b\n\n    ```js\n    x()\n\n    y()\n    ```\n- c\n\nz", true],
  ["fenced code with blank lines and a column-0 line", "Before\n\n```python\ndef f():\n\n    return 1\n\nprint(f())\n```\n\nAfter", true],
  ["a tilde fence holding backtick fences", "~~~md\n```\n\ninside\n```\n~~~\n\nout", true],
  ["an unclosed fence", "text\n\n```\ncode\n\nmore code", true],
  ["display math with blank lines", "Formula:\n\n$$\na = b\n\n+ c\n$$\n\nand $x$ inline.\n\n\\[\ny\n\\]", true],
  ["tables", "| a | b |\n|---|:-:|\n| 1 | 2 |\n| 3 | 4 |\n\nText\n| h |\n|---|\n| r |\n\nafter", true],
  ["block quotes", "> one\n\n> two\n> lazy\ncontinued\n\n>> nested\n\nplain", true],
  ["indented code with blank lines", "para\n\n    code 1\n\n    code 2\n\n  not code\n\nend", true],
  ["raw HTML spanning blank lines", "<!--\n\ncomment\n\n-->\n\n<div>\n\nx\n\n</div>\n\ntail", true],
  ["thematic breaks and headings", "a\n\n---\n\nb\n***\n# c\n- - -\nd", true],
  ["a fence left open in a list item, then an unclosed display-math opener", "- item\n  ```\n\n\\[\n\nx", true],
  ["a fence left open in a quote, then inline and display math", "> ```\n> \\(a\\)\n\ntext \\(b\\)\n\n\\[\nc\n\\]", true],
  ["TeX delimiters that pair up across blank lines", "\\[\n\n# head\n\\]\n\nafter\n\n\\(a\n\nb\\)\n\n\\[ \\[ x \\]\n\ny \\]\n\nend", true],
  ["footnotes", "A claim[^1] and another[^n].\n\n- with a list\n\n[^1]: First note.\n\n[^n]: Second note\n    with more.", false],
  ["reference links defined later", "See [the docs][d] and [x].\n\nMore text.\n\n[d]: https://example.com/docs\n[x]: https://example.com/x", false],
  ["a reference definition in a list item", "- [a]: https://a.example\n\nuse [a]", false],
];

// Lines that make the parser read its neighbours differently.
const SNIPPETS = [
  "", "", "text", "more *em* text", "- item", "  - nested", "* star", "1. one", "2) two", "    indented",
  "```", "```js", "~~~", "$$", "a = b", "| a | b |", "|---|---|", "| 1 | 2 |", "> quote", "# head", "===",
  "---", "<!--", "-->", "<div>", "[^1]: note", "[l]: https://l.example", "see [l] and [^1]", "\\[ x \\]",
  "4", "4.", "10. ten", "   ```", "  more", "1.", "-", "  ", "\tcode", "| x", "b | c", "Term", "***", "$x$ and `y`",
  "> - q", "<script>", "</script>", "~~~~", "$$ y $$", "- [ ] task",
  "\\(a\\) `\\[x\\]`", "  ```", "- ```", "\\[", "\\]",
  "[e\\]]: /e", "[two", "  lines]: /t", "see [e\\]] and [two lines]",
];

describe("splitBlocks", () => {
  it.each(DOCUMENTS)("renders %s exactly as a whole render", (_label, doc, splits) => {
    for (const text of [doc, doc + "\n"]) {
      const whole = html([text]);
      for (const size of [1, 3, 17, 64]) {
        for (const parse of PARSE_SETTINGS) {
          const split = stream(text, size, parse);
          expect(split.blocks.join("")).toBe(text);
          expect(html(split.blocks)).toBe(whole);
        }
      }
    }
    // Blocks are cut once the line after them is complete.
    expect(stream(doc + "\n", 5, 0).blocks.length > 1).toBe(splits);
  });

  it("takes an opener whose closer has not come within a formula's length for prose, and cuts on", () => {
    // Waiting for its closer would keep the rest of the answer one open block, parsed again at every frame.
    const prose = Array.from({ length: 300 }, (_, i) => `Paragraph ${i} about the answer.`).join("\n\n");
    const doc = `Type \\( to start inline math.\n\n${prose}\n`;
    const split = stream(doc, 50);
    expect(split.blocks.length).toBeGreaterThan(200);
    expect(split.blocks.join("")).toBe(doc);
    expect(split.doneLength).toBeGreaterThan(doc.length - 200);
  });

  it("leaves a short tail whose lines prove no cut open, and has the parser cut it once it is long", () => {
    // Each item may go on the list before it (a loose list), so only the parser can tell.
    const lists = (n: number) => Array.from({ length: n }, (_, i) => (i % 2 ? `- item ${i}` : `${i}. item ${i}`)).join("\n\n") + "\n\n";
    expect(stream(lists(4), 7).blocks).toHaveLength(1);
    const long = lists(400);
    const split = stream(long, 7);
    expect(split.blocks.length).toBeGreaterThan(200);
    expect(html(split.blocks)).toBe(html([long]));
  });

  // Definitions the splitter must see although no single changed line shows
  // them whole: an escaped bracket in the label, or a label over several lines.
  const HARD_DEFINITIONS: Array<[string, string]> = [
    ["a label holding an escaped closing bracket", "See [Foo*bar\\]].\n\nMore text.\n\n[Foo*bar\\]]: /url\n\nEnd."],
    ["a label holding an escaped opening bracket", "See [a\\[b].\n\nMore text.\n\n[a\\[b]: https://example.com/ab\n"],
    ["a label over two lines", "Use [Foo bar] here.\n\nMore text.\n\n[Foo\n  bar]: /url\n\nEnd."],
    ["a label over three lines with escapes", "Use [x y z\\]].\n\nMore.\n\n[x\ny\nz\\]]: https://example.com/xyz \"Title\"\n"],
    ["a label over two lines in a list item", "Use [one two].\n\nMore.\n\n- [one\n  two]: /one-two\n"],
    ["a label over two lines in a block quote", "See [quoted label].\n\nMore.\n\n> [Quoted\n> label]: /q\n"],
  ];

  it.each(HARD_DEFINITIONS)("resolves a reference whose definition has %s, as a whole render does", (_label, doc) => {
    const whole = html([doc]);
    // The fixture must hold a resolved link, or it shows nothing.
    expect(whole).toMatch(/<a [^>]*href="[^"]+"/);
    for (const size of [1, 2, 3, 7, 64]) {
      const split = stream(doc, size);
      expect(split.blocks.join("")).toBe(doc);
      expect(html(split.blocks)).toBe(whole);
    }
  });

  it("never changes a closed block while the text grows", () => {
    const doc = DOCUMENTS.filter(([, , splits]) => splits).map(([, d]) => d).join("\n\n");
    let split: BlockSplit | null = null;
    for (let end = 1; end <= doc.length; end += 5) {
      const next = splitBlocks(split, doc.slice(0, end));
      if (split) expect(next.done.slice(0, split.done.length)).toEqual(split.done);
      split = next;
    }
    expect(split!.done.length).toBeGreaterThan(20);
  });

  it("renders a text seen for the first time, or replaced, as one block", () => {
    const first = splitBlocks(null, "a\n\nb\n\nc");
    expect(first.blocks).toEqual(["a\n\nb\n\nc"]);
    const grown = splitBlocks(first, "a\n\nb\n\nc\n\nd\n");
    expect(grown.blocks).toEqual(["a\n\n", "b\n\n", "c\n\n", "d\n"]);
    expect(splitBlocks(grown, "x\n\ny").blocks).toEqual(["x\n\ny"]);
  });

  it.each([
    ["para\n\n   # indented heading\n\n- list\n", [6, 29]],
    ["# heading\ntext\n- list\n", []],
    ["    code\n\n1.\n\npara\n", [14]],
    ["```\nfenced\n```\n\n1.\n", [16]],
  ])("cuts %j at the blocks that follow a blank line: %j", (text, cuts) => {
    expect(blockCuts(text)).toEqual(cuts);
  });


  // SPLIT_RUNS=5000 searches much harder (a few minutes).
  it("matches a whole render for arbitrary mixes of tricky lines", { timeout: process.env.SPLIT_RUNS ? 3_600_000 : 60_000 }, () => {
    fc.assert(
      fc.property(fc.array(fc.constantFrom(...SNIPPETS), { maxLength: 24 }), fc.integer({ min: 1, max: 40 }), fc.constantFrom(...PARSE_SETTINGS), (lines, size, parse) => {
        const doc = lines.join("\n");
        const split = stream(doc, size, parse);
        expect(split.blocks.join("")).toBe(doc);
        expect(html(split.blocks)).toBe(html([doc]));
      }),
      { numRuns: Number(process.env.SPLIT_RUNS ?? 60) },
    );
  });
});

describe("new lines that may hold a cut", () => {
  // "|" marks where the lines already looked at end; the text's last line is complete.
  it.each<[string, string, boolean]>([
    ["lines of a paragraph", "one\ntwo\n|three\nfour\n", false],
    ["lines of a code block", "```ts\nconst a = 1;\n|const b = 2;\n", false],
    ["a blank line among the new ones, a line after it", "one\n|\ntwo\n", true],
    ["the last line looked at was blank", "one\n\n|two\n", true],
    ["a blank line before the last one looked at counts for nothing new", "one\n\ntwo\n|three\n", false],
    ["a blank line at the very end has no line after it yet", "one\n|two\n\n", false],
    ["blank lines of spaces and carriage returns", "one\r\n|  \r\ntwo\r\n", true],
    ["nothing looked at yet", "|\ntwo\n", true],
  ])("%s", (_, marked, may) => {
    const from = marked.indexOf("|");
    const text = marked.replace("|", "");
    expect(mayCutIn(text, from, text.length)).toBe(may);
  });
});

describe("Markdown while streaming", () => {
  /** The page's markup with the wrappers of finished pages taken away (a whole render has none). */
  const normalize = (el: Element) => {
    const copy = el.cloneNode(true) as Element;
    for (const page of copy.querySelectorAll(".md-page")) page.replaceWith(...page.childNodes);
    return copy.innerHTML.replace(/>\s+</g, "><");
  };

  it("ends with the same page as a whole render, across many blocks", { timeout: 60_000 }, () => {
    // Over 128 closed blocks, so several full pages of blocks are kept.
    // Documents that end inside an open block would swallow the ones after them.
    const one = DOCUMENTS.filter(([label, , splits]) => splits && !label.includes("unclosed"))
      .map(([, d]) => d)
      .join("\n\n");
    const paragraphs = Array.from({ length: 140 }, (_, i) => `Paragraph ${i} about src/f${i}.ts.`).join("\n\n");
    const doc = [one, paragraphs, one].join("\n\n") + "\n";
    expect(stream(doc, 300).done.length).toBeGreaterThan(128);
    const view = render(<Markdown text="" />);
    for (let end = 1; end <= doc.length + 300; end += 300) {
      act(() => view.rerender(<Markdown text={doc.slice(0, end)} />));
    }
    const whole = render(<Markdown text={doc} />).container.querySelector(".md")!;
    expect(normalize(view.container.querySelector(".md")!)).toBe(normalize(whole));
    // Full pages of finished blocks stand in boxes of their own, which the engine may skip off screen.
    expect(view.container.querySelectorAll(".md > .md-page").length).toBeGreaterThanOrEqual(2);
  });

  it("keeps the blocks it drew when the page being written fills up", () => {
    // Short paragraphs: the first page closes at its block count, with more to come.
    const doc = Array.from({ length: PAGE_BLOCKS + 16 }, (_, i) => `Paragraph ${i} of the streamed answer.`).join("\n\n") + "\n";
    const view = render(<Markdown text="" />);
    let first: Element | null = null;
    for (let end = 1; end <= doc.length + 200; end += 200) {
      act(() => view.rerender(<Markdown text={doc.slice(0, end)} />));
      first ??= view.container.querySelector(".md p");
    }
    expect(view.container.querySelectorAll(".md > .md-page:not([data-open])")).toHaveLength(1);
    // The same element: drawn once, not again inside the page's new box.
    expect(view.container.querySelector(".md p")).toBe(first);
    expect(first!.textContent).toBe("Paragraph 0 of the streamed answer.");
  });

  it("draws a text first seen while it is being written a budget at a time, in the boxes it keeps", () => {
    const frames: FrameRequestCallback[] = [];
    vi.stubGlobal("requestAnimationFrame", (cb: FrameRequestCallback) => frames.push(cb));
    vi.stubGlobal("cancelAnimationFrame", () => {});
    try {
      // A fast stream's first batch: many pages at once.
      const doc = Array.from({ length: 200 }, (_, i) => `Paragraph ${i} with enough words to weigh something.`).join("\n\n") + "\n";
      const view = render(<Markdown text={doc} streaming />);
      const md = () => view.container.querySelector(".md")!;
      expect(md().getAttribute("data-drawing")).toBe("true");
      expect(md().querySelectorAll("p").length).toBeLessThan(200);
      const first = md().querySelector("p");
      while (frames.length > 0) act(() => frames.splice(0).forEach((cb) => cb(0)));
      expect(md().querySelectorAll("p")).toHaveLength(200);
      // Drawn in a page box from the start: filling up did not draw it again.
      expect(md().querySelector("p")).toBe(first);
      expect(normalize(md())).toBe(normalize(render(<Markdown text={doc} />).container.querySelector(".md")!));
    } finally {
      vi.unstubAllGlobals();
    }
  });

  it("draws a finished short text without page boxes", () => {
    const view = render(<Markdown text={"# A\n\none\n\ntwo\n"} />);
    expect(view.container.querySelector(".md-page")).toBeNull();
    expect(normalize(view.container.querySelector(".md")!)).toBe("<h1>A</h1><p>one</p><p>two</p>");
  });

  it("starts over when the text is replaced rather than extended", () => {
    const view = render(<Markdown text={"# A\n\none\n\ntwo\n\n"} />);
    act(() => view.rerender(<Markdown text={"# A\n\none\n\ntwo\n\nthree\n"} />));
    act(() => view.rerender(<Markdown text={"- x\n\n- y\n"} />));
    expect(normalize(view.container.querySelector(".md")!)).toBe("<ul><li><p>x</p></li><li><p>y</p></li></ul>");
  });

  it("draws a burst bigger than one frame's budget over the next frames, never taking back what is shown", { timeout: 60_000 }, () => {
    const frames: FrameRequestCallback[] = [];
    vi.stubGlobal("requestAnimationFrame", (cb: FrameRequestCallback) => frames.push(cb));
    vi.stubGlobal("cancelAnimationFrame", () => {});
    try {
      const paragraphs = Array.from({ length: 200 }, (_, i) => `Paragraph ${i} with enough words to weigh something.`);
      const doc = paragraphs.join("\n\n") + "\n";
      const start = doc.indexOf("Paragraph 20 ");
      const view = render(<Markdown text={doc.slice(0, start)} />);
      const md = () => view.container.querySelector(".md")!;
      const shown = () => md().querySelectorAll("p").length;
      expect(shown()).toBe(20);

      act(() => view.rerender(<Markdown text={doc} />));
      expect(md().getAttribute("data-drawing")).toBe("true");
      let before = shown();
      expect(before).toBeGreaterThan(20);
      expect(before).toBeLessThan(200);
      let steps = 0;
      while (frames.length > 0) {
        act(() => frames.splice(0).forEach((cb) => cb(0)));
        expect(shown()).toBeGreaterThanOrEqual(before);
        before = shown();
        steps++;
      }
      expect(steps).toBeGreaterThan(1);
      expect(md().hasAttribute("data-drawing")).toBe(false);
      expect(normalize(md())).toBe(normalize(render(<Markdown text={doc} />).container.querySelector(".md")!));
    } finally {
      vi.unstubAllGlobals();
    }
  });
});

describe("a windowed answer falling behind a fast stream", () => {
  // 200 paragraphs of about 500 characters: a few dozen pages.
  const paragraphs = Array.from({ length: 200 }, (_, i) => `Paragraph ${i}: ${"words to weigh something ".repeat(19)}`);
  const doc = paragraphs.join("\n\n") + "\n";
  const upTo = (n: number) => doc.slice(0, doc.indexOf(`Paragraph ${n}:`));
  /** The highest paragraph number in the document. */
  const newest = (el: Element) => Math.max(...[...el.querySelectorAll("p")].map((p) => Number(/Paragraph (\d+)/.exec(p.textContent ?? "")?.[1] ?? -1)));

  function drawBurst(following: boolean) {
    const frames: FrameRequestCallback[] = [];
    vi.stubGlobal("requestAnimationFrame", (cb: FrameRequestCallback) => frames.push(cb));
    vi.stubGlobal("cancelAnimationFrame", () => {});
    const budget = drawBudget.chars;
    try {
      const scroller = { current: document.createElement("div") };
      const wrap = (text: string) => (
        <ThreadScroller.Provider value={scroller}>
          <ThreadFollowing.Provider value={() => following}>
            <Markdown text={text} windowPages />
          </ThreadFollowing.Provider>
        </ThreadScroller.Provider>
      );
      const view = render(wrap(upTo(60)));
      act(() => frames.splice(0).forEach((cb) => cb(0)));
      // The pace of this machine, as drawing the first part measured it, is set aside.
      drawBudget.chars = 600;
      act(() => view.rerender(wrap(doc)));
      const afterBurst = newest(view.container);
      let steps = 0;
      while (frames.length > 0 && steps++ < 500) act(() => frames.splice(0).forEach((cb) => cb(0)));
      const md = view.container.querySelector(".md")!;
      return { afterBurst, windowed: md.hasAttribute("data-windowed"), drawing: md.hasAttribute("data-drawing"), end: newest(view.container) };
    } finally {
      drawBudget.chars = budget;
      vi.unstubAllGlobals();
    }
  }

  it("goes on from the newest page while the thread follows it", () => {
    const { afterBurst, windowed, drawing, end } = drawBurst(true);
    expect(windowed).toBe(true);
    expect(afterBurst).toBeGreaterThan(180);
    expect(drawing).toBe(false);
    expect(end).toBe(199);
  });

  it("draws on from where it was while the reader is elsewhere", () => {
    const { afterBurst, drawing } = drawBurst(false);
    expect(afterBurst).toBeLessThan(100);
    expect(drawing).toBe(false);
  });
});

describe("an answer coming to be drawn a window of pages at a time", () => {
  // Paragraphs of about 480 characters: nine to a page. Each is estimated
  // well over a hundred pixels; here they measure 30, so pages that the
  // estimates would put far above the view stand inside it.
  const paragraphs = Array.from({ length: 40 }, (_, i) => `Paragraph ${i}: ${"words to weigh something ".repeat(19)}`);
  const doc = paragraphs.join("\n\n") + "\n";
  const upTo = (n: number) => doc.slice(0, doc.indexOf(`Paragraph ${n}:`));

  it("draws the pages in view by their measured heights from its first windowed frame", () => {
    const observers: { cb: ResizeObserverCallback; els: Set<Element> }[] = [];
    vi.stubGlobal(
      "ResizeObserver",
      class {
        private readonly entry: { cb: ResizeObserverCallback; els: Set<Element> };
        constructor(cb: ResizeObserverCallback) {
          this.entry = { cb, els: new Set() };
          observers.push(this.entry);
        }
        observe(el: Element) {
          this.entry.els.add(el);
        }
        unobserve(el: Element) {
          this.entry.els.delete(el);
        }
        disconnect() {
          this.entry.els.clear();
        }
      },
    );
    const frames: FrameRequestCallback[] = [];
    vi.stubGlobal("requestAnimationFrame", (cb: FrameRequestCallback) => frames.push(cb));
    vi.stubGlobal("cancelAnimationFrame", () => {});
    const drawAll = () => {
      for (let steps = 0; frames.length > 0 && steps < 200; steps++) act(() => frames.splice(0).forEach((cb) => cb(0)));
    };
    // Everything new drawn in one frame: the first windowed frame is the one after the growth.
    const budget = drawBudget.chars;
    drawBudget.chars = 24_000;
    try {
      const scroller = document.createElement("div");
      Object.defineProperty(scroller, "clientHeight", { value: 600 });
      const wrap = (text: string) => (
        <ThreadScroller.Provider value={{ current: scroller }}>
          <ThreadFollowing.Provider value={() => true}>
            <Markdown text={text} windowPages streaming />
          </ThreadFollowing.Provider>
        </ThreadScroller.Provider>
      );
      // Two pages, the second still open: drawn whole, and measured as drawn.
      const view = render(wrap(upTo(12)));
      const md = () => view.container.querySelector(".md")!;
      drawAll();
      expect(md().hasAttribute("data-windowed")).toBe(false);
      act(() => {
        for (const { cb, els } of observers) {
          const entries = [...els].map((el) => ({ target: el, borderBoxSize: [{ blockSize: 30 * el.querySelectorAll("p").length }] }));
          cb(entries as unknown as ResizeObserverEntry[], {} as ResizeObserver);
        }
      });
      // A third page begins: the answer is drawn a window at a time from here.
      act(() => view.rerender(wrap(upTo(21))));
      expect(md().hasAttribute("data-windowed")).toBe(true);
      // Measured, the first page (270 px) and the second (90 px as last measured) stand
      // within 600 px of the end: the first page is in view, and drawn.
      expect(md().textContent).toContain("Paragraph 0:");
    } finally {
      drawBudget.chars = budget;
      vi.unstubAllGlobals();
    }
  });
});

describe("blocksToDraw", () => {
  const blocks = ["aaaa", "bbbb", "cccc", "dddd"];
  it.each<[string, number | null, number, { count: number; length: number }]>([
    ["nothing shown yet: everything at once", null, 1, { count: 4, length: 16 }],
    ["what is on screen stays, then one budget's worth more", 8, 4, { count: 3, length: 12 }],
    ["a budget smaller than a block still draws that block", 4, 1, { count: 2, length: 8 }],
    ["a tail shown past the closed blocks keeps them all", 20, 1, { count: 4, length: 16 }],
    ["a screen ending inside a block keeps the blocks before it", 6, 2, { count: 2, length: 8 }],
  ])("%s", (_, shownLength, budget, expected) => {
    expect(blocksToDraw(blocks, shownLength, budget)).toEqual(expected);
  });

  it.each<[string, number | null, number, number, { count: number; length: number }]>([
    ["skipped blocks count as drawn, then one budget's worth more", 4, 4, 3, { count: 4, length: 16 }],
    ["a skip behind what is shown changes nothing", 12, 4, 1, { count: 4, length: 16 }],
    ["a skip to the last block draws it too", 0, 1, 3, { count: 4, length: 16 }],
    ["a budget smaller than a block after the skip draws one block more", 0, 1, 2, { count: 3, length: 12 }],
  ])("%s", (_, shownLength, budget, skipTo, expected) => {
    expect(blocksToDraw(blocks, shownLength, budget, skipTo)).toEqual(expected);
  });
});

describe("cuts read off the lines", () => {
  it.each<[string, string, number[], boolean]>([
    ["paragraphs, headings, a table and a fence", "# T\n\npara\nmore\n\n| a |\n|---|\n\n```ts\nx\n\ny\n```\n\nend\n", [5, 16, 29, 45], true],
    ["no cut inside an open fence, nor at the line that closes it", "a\n\n```\n\nb\n\n```\nc\n\nd\n", [3, 18], true],
    ["a tilde fence holding backtick fences", "~~~\n```\n\nx\n~~~\n\ny\n", [16], true],
    ["a fence closed only by as many backticks", "````\n```\n\nx\n````\n\ny\n", [18], true],
    ["display math holding blank lines", "a\n\n$$\nx\n\n# y\n$$\n\nz\n", [3, 17], true],
    ["list items may go on a list: no cut at them", "a\n\n- b\n\n1. c\n\n2) d\n\n+\n\ne\n", [23], true],
    ["indented lines: none after them, none at them", "a\n\n    code\n\nb\n\n  c\n\nd\n", [21], true],
    ["only whole lines", "a\n\nb", [], true],
    ["raw HTML starts a block, but may hold blank lines: reading stops there", "a\n\nb\n\n<!--\n\nc\n-->\n\nd\n", [3, 6], false],
    ["TeX delimiters may turn into dollar signs: reading stops there", "a\n\nb\n\n\\[\nx\n\\]\n\nd\n", [3], false],
    ["an indented fence may belong to a list item: reading stops there", "- a\n\n  ```\n\nb\n", [], false],
    ["a formula with more on its opening line: reading stops there", "a\n\n$$ x\n\ny\n", [3], false],
  ])("%s", (_label, text, cuts, complete) => {
    expect(lineCuts(text)).toEqual({ cuts, complete });
    // Whatever the lines prove, the parser finds too.
    for (const cut of cuts) expect(blockCuts(text)).toContain(cut);
  });

  it("proves only cuts the parser makes, for arbitrary mixes of tricky lines", () => {
    fc.assert(
      fc.property(fc.array(fc.constantFrom(...SNIPPETS), { maxLength: 24 }), (lines) => {
        const doc = lines.join("\n") + "\n";
        const parsed = blockCuts(doc);
        for (const cut of lineCuts(doc).cuts) expect(parsed).toContain(cut);
      }),
      { numRuns: Number(process.env.SPLIT_RUNS ?? 300) },
    );
  });
});

describe("a long text seen for the first time", { timeout: 30_000 }, () => {
  const section = (i: number) => `## Part ${i}\n\nCost $c_${i}$ per call.\n\n| a | b |\n|---|---|\n| ${i} | x |\n\n\`\`\`ts\nconst x${i} = ${i};\n\`\`\`\n`;
  const long = Array.from({ length: 400 }, (_, i) => section(i + 1)).join("\n");

  it("is cut into the blocks a stream of it would give, at once", () => {
    expect(long.length).toBeGreaterThanOrEqual(CUT_AT_ONCE_CHARS);
    const once = splitBlocks(null, long);
    expect(once.blocks.join("")).toBe(long);
    expect(once.blocks).toEqual(stream(long, 3001).blocks);
  });

  it.each<[string, string, number]>([
    ["a short text stays one block", "# a\n\nb\n\nc", 1],
    ["a long one with a definition stays whole", `${long}\n[ref]: https://example.com\n`, 1],
  ])("%s", (_case, text, blocks) => {
    expect(splitBlocks(null, text).blocks).toHaveLength(blocks);
  });
});
