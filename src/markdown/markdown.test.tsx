import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { Markdown, WorkspaceProvider } from "./markdown";
import { installFakeHost, type FakeHost } from "../test-support/markdown-host";
import { windowConfirm } from "../ui/common/confirm-dialog";
import { loadMarkdownModules } from "../test-support/markdown-modules";

function md(text: string, workspace: { dir?: string; editor?: string } = {}) {
  return render(
    <WorkspaceProvider {...workspace}>
      <Markdown text={text} />
    </WorkspaceProvider>,
  ).container;
}

let host: FakeHost;
beforeAll(loadMarkdownModules);
beforeEach(() => {
  host = installFakeHost();
});
afterEach(() => {
  vi.useRealTimers();
  delete window.__veldrane;
});

describe("Markdown: GitHub extensions, breaks, math", () => {
  it("renders tables, strikethrough, task lists, autolinks and hard breaks", () => {
    const c = md("| h |\n|---|\n| c |\n\n~one~ ~~two~~\n\n- [x] done\n- [ ] todo\n\nsee www.example.com\n\nline one\nline two");
    expect(c.querySelector(".md-table-wrap > table th")?.textContent).toBe("h");
    expect(Array.from(c.querySelectorAll("del")).map((d) => d.textContent)).toEqual(["one", "two"]);
    expect(c.querySelectorAll('input[type="checkbox"]')).toHaveLength(2);
    expect(c.querySelector('a[href="http://www.example.com"]')).not.toBeNull();
    expect(c.querySelector("br")).not.toBeNull();
  });

  it("typesets bracket-delimited TeX as display and inline math", () => {
    const c = md("Display:\n\n\\[ x^2 \\]\n\nand inline \\(y_1\\) here, with $z$ too.");
    expect(c.querySelectorAll(".katex-display")).toHaveLength(1);
    expect(c.querySelectorAll(".katex")).toHaveLength(3);
  });

  it("keeps a TeX line break with spacing inside a matrix", () => {
    const c = md("\\[\\begin{pmatrix} a \\\\[2pt] b \\end{pmatrix}\\]");
    expect(c.querySelector(".katex-error")).toBeNull();
    expect(c.querySelector("annotation")?.textContent).toContain("\\\\[2pt]");
  });

  it("shows broken TeX as its source and still renders the rest", () => {
    const c = md("Bad $\\frac{1}{$ math.\n\n**still bold**");
    expect(c.querySelector(".katex-error")?.textContent).toContain("\\frac{1}{");
    expect(c.querySelector("strong")?.textContent).toBe("still bold");
  });
});

describe("Markdown: code", () => {
  it.each([
    ["```\nplain\n```", "text", false],
    ["```rust\nfn main() {}\n```", "rust", true],
    ["```bash\necho hi\n```", "bash", false],
    ["```c++\nint x = 1;\n```", "c", true],
    ["```TS title=a.ts\nconst a = 1;\n```", "ts", true],
    ["    indented()\n", "text", false],
  ])("%j is labelled %j (highlighted: %j)", (src, label, highlighted) => {
    const c = md(src);
    expect(c.querySelector(".code-block-lang")?.textContent).toBe(label);
    const line = c.querySelector(".code-view-line")!;
    expect(line.children.length > 1).toBe(highlighted);
  });

  it("keeps the text of a code block exactly, trailing white space removed", () => {
    const c = md("```python\nre.compile(r\"\\[(\\d+)\\]\")\n\n\n```");
    const rows = Array.from(c.querySelectorAll(".code-view-line")).map((r) => r.textContent);
    expect(rows).toEqual(['re.compile(r"\\[(\\d+)\\]")']);
    expect(c.querySelector(".code-view-ln")?.textContent).toBe("1");
  });

  it("copies the code and shows a check mark for 1400 ms", async () => {
    vi.useFakeTimers();
    const c = md("```js\nlet a = 1;\n```");
    const button = c.querySelector<HTMLButtonElement>(".code-block-copy")!;
    await act(async () => fireEvent.click(button));
    expect(host.clipboard).toHaveBeenCalledWith("let a = 1;");
    expect(button.hasAttribute("data-copied")).toBe(true);
    await act(async () => vi.advanceTimersByTime(1400));
    expect(button.hasAttribute("data-copied")).toBe(false);
  });
});

describe("Markdown: raw HTML and hostile input", () => {
  it("shows raw HTML as literal text", () => {
    const c = md("Hello <b>bold</b> and <span style='color:red'>x</span>\n\n<div>block</div>");
    expect(c.querySelector("b")).toBeNull();
    expect(c.querySelector("div.md div")).toBeNull();
    expect(c.textContent).toContain("<b>bold</b>");
    expect(c.querySelector("p.md-raw-html")?.textContent).toBe("<div>block</div>");
  });

  it("renders nothing executable and fetches nothing", () => {
    const hostile = [
      "<script>alert(1)</script>",
      '<img src="x" onerror="alert(1)">',
      "<iframe src='https://evil.example'></iframe>",
      "[js](javascript:alert(1)) [JS](JaVaScRiPt:alert(1)) [vb](vbscript:msgbox) [data](data:text/html,<script>alert(1)</script>)",
      "<javascript:alert(1)>",
      "![remote](https://evil.example/track.png) ![data](data:image/png;base64,AAAA) ![rel](pixel.png)",
      "[ref][r]\n\n[r]: javascript:alert(2)",
      "$\\href{javascript:alert(3)}{x}$ $\\url{javascript:alert(4)}$",
      '<svg onload="alert(5)"></svg>',
    ].join("\n\n");
    const c = md(hostile);
    expect(c.querySelectorAll("script, iframe, img, svg[onload], object, embed")).toHaveLength(0);
    for (const el of Array.from(c.querySelectorAll("*"))) {
      for (const attr of Array.from(el.attributes)) {
        expect(attr.name.startsWith("on")).toBe(false);
        expect(attr.value).not.toMatch(/^\s*(javascript|vbscript|data):/i);
      }
    }
    // The remote image is offered as a link to open in the browser, nothing more.
    expect(c.querySelector('a[href="https://evil.example/track.png"]')?.textContent).toBe("remote");
  });
});

describe("Markdown: file pills", () => {
  it("turns paths in prose, list items and body cells into pills, not elsewhere", () => {
    const c = md(
      [
        "# heading a.ts",
        "Edit *src/app.ts:42* and **b.py**.",
        "- item c.go",
        "| col d.rs |\n|---|\n| cell e.rs |",
        "[link f.ts](https://x.org) `g.ts and more` `h.ts:3` [`i.ts`](i.ts) $j.ts$",
        "```\ncode i.ts\n```",
      ].join("\n\n"),
    );
    const pills = Array.from(c.querySelectorAll(".md-file-pill")).map((p) => p.textContent);
    expect(pills).toEqual(["src/app.ts:42", "b.py", "c.go", "e.rs", "h.ts:3"]);
    expect(c.querySelector("p")?.textContent).toBe("Edit src/app.ts:42 and b.py.");
    expect(c.querySelector("code")?.textContent).toBe("g.ts and more");
  });

  it("opens a pill in the editor at its line with the workspace's separators", async () => {
    const c = md("see src/app.ts:42:7.", { dir: "C:\\work\\proj", editor: "code" });
    const pill = c.querySelector<HTMLButtonElement>(".md-file-pill")!;
    expect(pill.querySelector(".md-file-pill-line")?.textContent).toBe(":42:7");
    await act(async () => fireEvent.click(pill));
    expect(host.invoke).toHaveBeenCalledWith("open_in_editor", { command: "code", path: "C:\\work\\proj\\src\\app.ts", line: 42 });
    expect(pill.getAttribute("data-feedback")).toBe("open");
  });

  it("opens with the default application when no editor is set", async () => {
    const c = md("`./a.ts`", { dir: "/home/u/p", editor: "   " });
    await act(async () => fireEvent.click(c.querySelector(".md-file-pill")!));
    expect(host.invoke).toHaveBeenCalledWith("opener.openPath", { path: "/home/u/p/a.ts" });
  });

  it("copies the display text when opening fails, and on right-click", async () => {
    vi.useFakeTimers();
    host = installFakeHost(["open_in_editor"]);
    const c = md("see a.ts:3", { dir: "/p", editor: "code" });
    const pill = c.querySelector<HTMLButtonElement>(".md-file-pill")!;
    await act(async () => fireEvent.click(pill));
    expect(host.clipboard).toHaveBeenLastCalledWith("a.ts:3");
    expect(pill.getAttribute("data-feedback")).toBe("copy");
    await act(async () => vi.advanceTimersByTime(1200));
    expect(pill.hasAttribute("data-feedback")).toBe(false);

    const menu = new MouseEvent("contextmenu", { bubbles: true, cancelable: true });
    await act(async () => pill.dispatchEvent(menu));
    expect(menu.defaultPrevented).toBe(true);
    expect(host.clipboard).toHaveBeenCalledTimes(2);
  });

  it("reads the workspace at click time", async () => {
    const view = render(
      <WorkspaceProvider dir="/old" editor="vim">
        <Markdown text="a.ts" />
      </WorkspaceProvider>,
    );
    view.rerender(
      <WorkspaceProvider dir="/new" editor="code">
        <Markdown text="a.ts" />
      </WorkspaceProvider>,
    );
    await act(async () => fireEvent.click(screen.getByRole("button")));
    expect(host.invoke).toHaveBeenCalledWith("open_in_editor", { command: "code", path: "/new/a.ts", line: null });
  });
});

describe("Markdown: links", () => {
  const click = async (c: HTMLElement, text: string) => {
    const link = Array.from(c.querySelectorAll("a")).find((a) => a.textContent === text)!;
    const event = new MouseEvent("click", { bubbles: true, cancelable: true });
    await act(async () => link.dispatchEvent(event));
    return { link, event };
  };

  it.each([
    ["[w](https://example.com/x)", "opener.openUrl", { url: "https://example.com/x" }],
    ["[m](mailto:a@b.c)", "opener.openUrl", { url: "mailto:a@b.c" }],
    ["[f](src/a.ts#L7)", "open_in_editor", { command: "ed", path: "/w/src/a.ts", line: 7 }],
    ["[f](docs/guide.md:3#L9)", "open_in_editor", { command: "ed", path: "/w/docs/guide.md", line: 3 }],
    ["[f](/etc/hosts)", "open_in_editor", { command: "ed", path: "/etc/hosts", line: null }],
  ])("%j calls %s", async (src, command, args) => {
    const c = md(src, { dir: "/w", editor: "ed" });
    const { event } = await click(c, src.slice(1, 2));
    expect(event.defaultPrevented).toBe(true);
    expect(host.invoke).toHaveBeenCalledWith(command, args);
  });

  it.each(["[x](C:/work/a.ts)", "[x](javascript:alert(1))", "[x](file:///etc/passwd)"])(
    "%j is inert",
    async (src) => {
      const c = md(src, { dir: "/w", editor: "ed" });
      const { link, event } = await click(c, "x");
      expect(link.hasAttribute("href")).toBe(false);
      expect(event.defaultPrevented).toBe(true);
      expect(host.invoke).not.toHaveBeenCalled();
    },
  );

  it("marks external links with their tooltip and icon", () => {
    const c = md("[w](https://example.com)");
    const a = c.querySelector("a")!;
    expect(a.title).toBe("open https://example.com in browser");
    expect(a.querySelector("svg")).not.toBeNull();
  });

  it("falls back to a new window without opener access when the browser cannot be started", async () => {
    host = installFakeHost(["opener.openUrl"]);
    const open = vi.spyOn(window, "open").mockReturnValue(null);
    const c = md("[w](https://example.com)");
    await click(c, "w");
    expect(open).toHaveBeenCalledWith("https://example.com", "_blank", "noopener,noreferrer");
  });

  it("copies a local target that cannot be opened and shows a check mark", async () => {
    host = installFakeHost(["opener.openPath"]);
    const c = md("[notes](notes%20x/todo)");
    const { link } = await click(c, "notes");
    expect(link.title).toBe("open notes%20x/todo");
    expect(host.invoke).toHaveBeenCalledWith("opener.openPath", { path: "notes x/todo" });
    expect(host.clipboard).toHaveBeenCalledWith("notes%20x/todo");
    expect(link.querySelector("svg")).not.toBeNull();
  });

  // Without an editor, paths go to their default application: a workspace file at
  // once, any other only after the user has confirmed the question that names it.
  it("opens a workspace file with its default application at once", async () => {
    const c = md("[a](src/a.ts)", { dir: "/w" });
    await click(c, "a");
    expect(windowConfirm.current()).toBeNull();
    expect(host.invoke).toHaveBeenCalledWith("opener.openPath", { path: "/w/src/a.ts" });
  });

  it.each([
    ["a link", "[p](/etc/passwd)", "/etc/passwd", async (c: HTMLElement) => click(c, "p")],
    ["a file pill", "see /etc/tool/run.sh here", "/etc/tool/run.sh", async (c: HTMLElement) =>
      act(async () => fireEvent.click(c.querySelector(".md-file-pill")!))],
    ["a way out of the workspace", "[p](../../etc/passwd)", "/w/../../etc/passwd", async (c: HTMLElement) => click(c, "p")],
  ])("asks before opening a file outside the workspace: %s", async (_, src, path, open) => {
    const c = md(src, { dir: "/w" });
    await open(c);
    expect(windowConfirm.current()?.message).toBe(`${path} is not in this tab's workspace. Open it with its default application?`);
    expect(host.invoke).not.toHaveBeenCalled();
    await act(async () => windowConfirm.answer(false));
    expect(host.invoke).not.toHaveBeenCalled();
    expect(host.clipboard).not.toHaveBeenCalled();

    await open(c);
    await act(async () => windowConfirm.answer(true));
    expect(host.invoke).toHaveBeenCalledWith("opener.openPath", { path });
  });

  it("moves between a footnote and its reference without opening anything", async () => {
    const c = md("Claim[^1].\n\n[^1]: Source.");
    const ref = c.querySelector<HTMLAnchorElement>('sup a[href^="#"]')!;
    const target = c.querySelector(`[id="${decodeURIComponent(ref.getAttribute("href")!.slice(1))}"]`)!;
    const scroll = vi.fn();
    (target as HTMLElement).scrollIntoView = scroll;
    await act(async () => fireEvent.click(ref));
    expect(scroll).toHaveBeenCalled();
    expect(host.invoke).not.toHaveBeenCalled();
  });
});

describe("Markdown: clipboard failures", () => {
  it("shows no check mark when the fallback copy fails too", async () => {
    host = installFakeHost(["open_in_editor"]);
    host.clipboard.mockRejectedValue(new Error("denied"));
    const c = md("see a.ts and [b](b.ts)", { dir: "/p", editor: "code" });
    const pill = c.querySelector<HTMLButtonElement>(".md-file-pill")!;
    await act(async () => fireEvent.click(pill));
    await act(async () => fireEvent.contextMenu(pill));
    expect(pill.hasAttribute("data-feedback")).toBe(false);
    const link = c.querySelector("a")!;
    await act(async () => fireEvent.click(link));
    expect(host.clipboard).toHaveBeenCalledWith("b.ts");
    expect(link.querySelector("svg")).toBeNull();
  });
});
