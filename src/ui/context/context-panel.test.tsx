import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { setLang } from "../../i18n";
import type { MemoryEntryInfo } from "../../protocol";
import { zeroUsage, type SessionFile } from "../../state";
import { settings } from "../../test-support/state-fixtures";
import { installFakeHost, type FakeHost } from "../../test-support/view-host";
import { ContextPanel, type ContextPanelProps } from "./context-panel";

let host: FakeHost;
beforeAll(() => setLang("en"));
beforeEach(() => {
  host = installFakeHost();
});
afterEach(() => vi.restoreAllMocks());

function props(patch: Partial<ContextPanelProps> = {}): ContextPanelProps {
  return {
    collapsed: false,
    settings: settings({ workspaceDir: "/home/u/proj", editor: "code -g" }),
    usage: { ...zeroUsage(), reservedTokens: 20_000, liveLogTokens: 5000, lastCallCacheHit: 30_000, lastCallCacheMiss: 4000 },
    sessionFiles: [],
    mcpSpecs: [],
    mcpBridged: false,
    memory: [],
    memoryDetail: null,
    ops: { readMemory: vi.fn() },
    ...patch,
  };
}

const chooseTab = (name: string) => fireEvent.click(screen.getByRole("tab", { name }));

describe("ContextPanel", () => {
  it("starts on Files under the gauge, with the agent's breakdown grouped by the locale", () => {
    render(<ContextPanel {...props()} />);
    expect(screen.getByRole("tab", { selected: true }).textContent).toBe("Files");
    expect(screen.getByTestId("ctx-gauge-total").textContent).toBe("34,000 / 1,000,000");
    const legend = Array.from(document.querySelectorAll(".ctx-gauge-key"), (k) => k.textContent);
    expect(legend).toEqual(["reserved20,000", "cache10,000", "used4,000", "free966,000"]);
    expect((document.querySelector('[data-part="reserved"].ctx-gauge-seg') as HTMLElement).style.width).toBe("2%");
    expect(screen.getByText("No files in context yet.")).toBeTruthy();
  });

  it("lists the session's files as a tree; open goes to the editor, copy to the clipboard", async () => {
    const writeText = vi.fn(async () => {});
    Object.defineProperty(navigator, "clipboard", { value: { writeText }, configurable: true });
    const files: SessionFile[] = [
      { path: "src/a.ts", status: "m" },
      { path: "src\\b.ts", status: "c" },
      { path: "README.md", status: "c" },
    ];
    render(<ContextPanel {...props({ sessionFiles: files })} />);
    const block = screen.getByTestId("ctx-files");
    expect(block.querySelector(".ctx-block-meta")!.textContent).toBe("3 files");
    const rows = Array.from(block.querySelectorAll("li"), (li) => [li.textContent, (li as HTMLElement).style.paddingLeft]);
    expect(rows).toEqual([
      ["README.mdREADME.md", "4px"],
      ["src/", "4px"],
      ["a.tssrc/a.ts", "18px"],
      ["b.tssrc/b.ts", "18px"],
    ]);
    const a = screen.getAllByTestId("ctx-file")[1];
    expect(a.querySelector(".ctx-file-dot")!.getAttribute("title")).toBe("modified");
    fireEvent.click(within(a).getByTitle("Open file: src/a.ts"));
    fireEvent.click(within(a).getByTitle("Copy path: src/a.ts"));
    await act(async () => {});
    expect(host.calls).toEqual([{ name: "open_in_editor", args: { command: "code -g", path: "/home/u/proj/src/a.ts", line: null } }]);
    expect(writeText).toHaveBeenCalledWith("src/a.ts");
  });

  it("shows MCP readiness, memory with its reader, and the rules of the edit mode", () => {
    const memory: MemoryEntryInfo[] = [
      { path: "/m/a.md", name: "style", description: "Prefers tabs", scope: "project", kind: "user_pref" },
      { path: "/m/b.md", name: "deploy", description: "", scope: "global", kind: "fact" },
    ];
    const p = props({
      mcpSpecs: [
        { raw: "fs=npx fs", name: "fs", summary: "npx fs", transport: "stdio", status: "connected", toolCount: 4 },
        { raw: "web=http://x", summary: "http://x", transport: "sse", status: "failed", statusReason: "401 Unauthorized" },
      ],
      memory,
      memoryDetail: { path: "/m/b.md", body: "Deploy with make release." },
      settings: settings({ editMode: "plan" }),
    });
    render(<ContextPanel {...p} />);
    chooseTab("Tools");
    expect(screen.getByTestId("ctx-mcp-ready").textContent).toBe("1/2 ready");
    expect(screen.getAllByTestId("ctx-mcp").map((r) => r.textContent)).toEqual(["fsstdio · 4 tools", "http://xsse · 401 Unauthorized"]);

    chooseTab("Memory");
    const entries = screen.getAllByTestId("ctx-memory-entry");
    expect(entries.map((e) => [e.textContent, e.getAttribute("aria-pressed")])).toEqual([
      ["projectPrefers tabs", "false"],
      ["globaldeploy", "true"],
    ]);
    expect(screen.getByTestId("ctx-memory-body").textContent).toBe("Deploy with make release.");
    fireEvent.click(entries[0]);
    expect(p.ops.readMemory).toHaveBeenCalledWith("/m/a.md");

    chooseTab("Rules");
    const rules = screen.getByTestId("ctx-rules");
    expect(rules.querySelector(".ctx-block-meta")!.textContent).toBe("plan");
    expect(Array.from(rules.querySelectorAll(".ctx-rule"), (r) => r.textContent)).toEqual([
      "*ASKReview mode · every tool call requires confirmation",
    ]);
  });

  it.each([
    ["yolo", ["*ALLOW"]],
    ["auto", ["read_file, list_directory, search_files, *ALLOW", "run_command (allowlist)ALLOW", "edit_file, write_file, run_command (other)ASK"]],
    ["review", ["*ASK"]],
  ] as const)("in %s mode the rules read %j", (editMode, heads) => {
    render(<ContextPanel {...props({ settings: settings({ editMode }) })} />);
    chooseTab("Rules");
    expect(Array.from(document.querySelectorAll(".ctx-rule-head"), (r) => r.textContent)).toEqual(heads);
  });

  it("keeps a failing block to itself, and choosing the tab again draws it afresh", () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const broken = [{ raw: "x", get transport(): string { throw new Error("bad spec"); }, summary: "x" }];
    const { rerender } = render(<ContextPanel {...props({ mcpSpecs: broken as never })} />);
    chooseTab("Tools");
    expect(screen.getByRole("alert").textContent).toBe("tools panel render error: bad spec");
    expect(console.error).toHaveBeenCalledWith("[panel:tools] render error", expect.any(Error), expect.anything());
    // The strip and the gauge stay usable.
    expect(screen.getByTestId("ctx-gauge")).toBeTruthy();
    rerender(<ContextPanel {...props()} />);
    expect(screen.getByRole("alert")).toBeTruthy();
    chooseTab("Files");
    chooseTab("Tools");
    expect(screen.queryByRole("alert")).toBeNull();
    expect(screen.getByText("No MCP servers configured")).toBeTruthy();
  });

  it("stays mounted while collapsed and keeps its chosen tab", () => {
    const { rerender } = render(<ContextPanel {...props()} />);
    chooseTab("Memory");
    rerender(<ContextPanel {...props({ collapsed: true })} />);
    expect(screen.getByTestId("context-panel").hidden).toBe(true);
    rerender(<ContextPanel {...props({ collapsed: false })} />);
    expect(screen.getByRole("tab", { selected: true }).textContent).toBe("Memory");
  });

  it("draws a window of thousands of deep paths and moves it with the scroll", () => {
    const deep = Array.from({ length: 60 }, (_, i) => `level${i}`).join("/");
    const files = Array.from({ length: 3000 }, (_, i) => ({ path: `${deep}/f${String(i).padStart(4, "0")}.ts`, status: "c" as const }));
    render(<ContextPanel {...props({ sessionFiles: files })} />);
    const tree = document.querySelector(".ctx-tree") as HTMLElement;
    // 60 folders of 24 px and 3000 files of 36 px: the list keeps its whole height.
    expect(tree.style.height).toBe(`${60 * 24 + 3000 * 36}px`);
    const first = document.querySelectorAll("li");
    expect(first.length).toBeLessThan(100);
    expect(first[0].textContent).toBe("level0/");

    const scroller = document.querySelector("[data-scroll-root]") as HTMLElement;
    Object.defineProperty(scroller, "clientHeight", { value: 200, configurable: true });
    vi.spyOn(tree, "getBoundingClientRect").mockReturnValue({ top: -(60 * 24 + 2000 * 36) } as DOMRect);
    act(() => void scroller.dispatchEvent(new Event("scroll")));
    const paths = screen.getAllByTestId("ctx-file").map((r) => r.dataset.path!.slice(-8));
    expect(paths).toContain("f2000.ts");
    expect(paths).not.toContain("f0000.ts");
    expect(paths.length).toBeLessThan(100);
    // Indentation stops growing, so the names stay in view.
    expect(screen.getAllByTestId("ctx-file")[0].style.paddingLeft).toBe(`${4 + 14 * 10}px`);
    // The test page's DOM is slow to build; the rows are few, the machine may be busy.
  }, 60_000);
});
