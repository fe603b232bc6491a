import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { setLang } from "../../i18n";
import type { ExternalSessionApp, SessionInfo } from "../../protocol";
import { Sidebar, type SidebarOps } from "./sidebar";

beforeAll(() => setLang("en"));
afterEach(() => vi.restoreAllMocks());

const NOW = new Date().toISOString();
const SESSIONS: SessionInfo[] = [
  { name: "desktop-202501310945", messageCount: 4, mtime: NOW, summary: "Fix the README" },
  { name: "desktop-202501311000-2", messageCount: 2, mtime: NOW },
  { name: "codex-rollout-5e1d", messageCount: 6, mtime: "not a date" },
];
const APPS: ExternalSessionApp[] = [
  { source: "claude", label: "Claude", available: true, sessionCount: 3 },
  { source: "codex", label: "Codex", available: false, sessionCount: 0 },
];

function makeOps(overrides: Partial<SidebarOps> = {}): SidebarOps {
  return {
    newChat: vi.fn(),
    loadSession: vi.fn(),
    renameSession: vi.fn(),
    deleteSession: vi.fn(),
    scanImportSources: vi.fn(),
    importAll: vi.fn(),
    importSession: vi.fn(),
    browseSessionFile: vi.fn(async () => null),
    openWorkspacePopover: vi.fn(),
    openPalette: vi.fn(),
    openSettings: vi.fn(),
    openAbout: vi.fn(),
    ...overrides,
  };
}

function renderSidebar(props: Partial<Parameters<typeof Sidebar>[0]> = {}) {
  const ops = props.ops ?? makeOps();
  const view = render(
    <Sidebar sessions={SESSIONS} importSources={[]} activeSession="desktop-202501310945" workspaceDir="/home/u/app" {...props} ops={ops} />,
  );
  const rerender = (next: Partial<Parameters<typeof Sidebar>[0]>) =>
    view.rerender(
      <Sidebar sessions={SESSIONS} importSources={[]} activeSession="desktop-202501310945" workspaceDir="/home/u/app" {...props} {...next} ops={ops} />,
    );
  return { ops, rerender };
}

const row = (name: string) => screen.getAllByTestId("session-row").find((r) => r.dataset.session === name)!;
const titles = () => screen.queryAllByTestId("session-title").map((el) => el.textContent);

describe("Recent", () => {
  it("lists each session with its title, count and age, the open one marked", () => {
    renderSidebar();
    expect(titles()).toEqual(["Fix the README", "Session 01-31 10:00 · #2", "codex rollout 5e1d"]);
    expect(screen.getByTestId("session-count").textContent).toBe("3");
    expect(row("desktop-202501310945").getAttribute("aria-current")).toBe("true");
    expect(row("desktop-202501311000-2").getAttribute("aria-current")).toBeNull();
    expect(within(row("desktop-202501310945")).getByText("4 messages · just now")).toBeTruthy();
    expect(within(row("codex-rollout-5e1d")).getByText("6 messages · not a date")).toBeTruthy();
    expect(within(row("codex-rollout-5e1d")).getByTitle("codex-rollout-5e1d")).toBeTruthy();
  });

  it("opens a session on click, but never the one already open", () => {
    const { ops } = renderSidebar();
    fireEvent.click(within(row("desktop-202501310945")).getByTitle("desktop-202501310945"));
    expect(ops.loadSession).not.toHaveBeenCalled();
    fireEvent.click(within(row("codex-rollout-5e1d")).getByTitle("codex-rollout-5e1d"));
    expect(ops.loadSession).toHaveBeenCalledWith("codex-rollout-5e1d");
  });

  it("narrows by title or name as typed, and says when nothing is left or there is nothing at all", () => {
    const { rerender } = renderSidebar();
    const search = screen.getByTestId("session-search");
    fireEvent.change(search, { target: { value: "ROLLOUT" } });
    expect(titles()).toEqual(["codex rollout 5e1d"]);
    expect(screen.getByTestId("session-count").textContent).toBe("1");
    fireEvent.change(search, { target: { value: "nothing like it" } });
    expect(screen.getByText("No matches")).toBeTruthy();
    rerender({ sessions: [] });
    expect(screen.getByText("No sessions yet")).toBeTruthy();
  });

  it("draws only the rows in view of a long list", () => {
    const many = Array.from({ length: 5000 }, (_, i): SessionInfo => ({ name: `s-${i}`, messageCount: i, mtime: NOW }));
    renderSidebar({ sessions: many });
    expect(screen.getByTestId("session-count").textContent).toBe("5000");
    expect(screen.getAllByTestId("session-row").length).toBeLessThan(40);
    fireEvent.change(screen.getByTestId("session-search"), { target: { value: "s-4999" } });
    expect(titles()).toEqual(["s 4999"]);
  });
});

describe("renaming in place", () => {
  const startRename = (name: string) => {
    fireEvent.click(within(row(name)).getByTestId("session-rename"));
    return screen.getByTestId("session-rename-input") as HTMLInputElement;
  };

  it("prefills the title, focuses the field and sends the trimmed title on Enter", () => {
    const { ops } = renderSidebar();
    const input = startRename("desktop-202501310945");
    expect(input.value).toBe("Fix the README");
    expect(document.activeElement).toBe(input);
    fireEvent.change(input, { target: { value: "  Fix the install steps  " } });
    fireEvent.keyDown(input, { key: "Enter" });
    expect(ops.renameSession).toHaveBeenCalledWith("desktop-202501310945", "Fix the install steps");
    expect(screen.queryByTestId("session-rename-input")).toBeNull();
  });

  it.each<[string, string, (input: HTMLInputElement) => void, [string, string] | null]>([
    ["Escape sends nothing", "desktop-202501310945", (i) => fireEvent.keyDown(i, { key: "Escape" }), null],
    ["the same title sends nothing", "desktop-202501310945", (i) => fireEvent.blur(i), null],
    [
      "clearing a title sends an empty one",
      "desktop-202501310945",
      (i) => {
        fireEvent.change(i, { target: { value: "   " } });
        fireEvent.keyDown(i, { key: "Enter" });
      },
      ["desktop-202501310945", ""],
    ],
    [
      "leaving the field commits",
      "codex-rollout-5e1d",
      (i) => {
        fireEvent.change(i, { target: { value: "Todo scan" } });
        fireEvent.blur(i);
      },
      ["codex-rollout-5e1d", "Todo scan"],
    ],
    [
      "a 250-character paste is cut to 200",
      "codex-rollout-5e1d",
      (i) => {
        fireEvent.change(i, { target: { value: "z".repeat(250) } });
        fireEvent.keyDown(i, { key: "Enter" });
      },
      ["codex-rollout-5e1d", "z".repeat(200)],
    ],
  ])("%s", (_case, name, act, sent) => {
    const { ops } = renderSidebar();
    act(startRename(name));
    if (sent) expect(ops.renameSession).toHaveBeenCalledWith(...sent);
    else expect(ops.renameSession).not.toHaveBeenCalled();
  });

  it("keeps the field's keys from the row and warns about a blank, full or taken title", () => {
    const { ops } = renderSidebar();
    const input = startRename("codex-rollout-5e1d");
    const hint = () => screen.getByTestId("session-rename-hint").textContent;
    fireEvent.change(input, { target: { value: "fix the readme" } });
    expect(hint()).toBe("Another session already has this title");
    fireEvent.change(input, { target: { value: "q".repeat(200) } });
    expect(hint()).toBe("Titles are limited to 200 characters");
    fireEvent.keyDown(input, { key: " " });
    expect(ops.loadSession).not.toHaveBeenCalled();
    fireEvent.keyDown(input, { key: "Escape" });
    const other = startRename("desktop-202501310945");
    fireEvent.change(other, { target: { value: "" } });
    expect(hint()).toBe("An empty title brings back the automatic one");
  });
});

describe("the delete popover", () => {
  const askDelete = (name: string) => {
    fireEvent.click(within(row(name)).getByTestId("session-delete"));
    return screen.getByTestId("delete-popover");
  };

  it("names the session, focuses Cancel, and deletes on Delete", () => {
    const { ops } = renderSidebar();
    const popover = askDelete("desktop-202501311000-2");
    expect(popover.textContent).toContain("Session 01-31 10:00 · #2");
    expect(document.activeElement?.textContent).toBe("Cancel");
    fireEvent.click(screen.getByTestId("delete-confirm"));
    expect(ops.deleteSession).toHaveBeenCalledWith("desktop-202501311000-2");
    expect(screen.queryByTestId("delete-popover")).toBeNull();
  });

  it.each<[string, () => void]>([
    ["Cancel", () => fireEvent.click(screen.getByText("Cancel"))],
    ["Escape", () => fireEvent.keyDown(window, { key: "Escape" })],
    ["a press outside", () => fireEvent.mouseDown(screen.getByTestId("session-search"))],
  ])("%s closes it without deleting", (_case, close) => {
    const { ops } = renderSidebar();
    askDelete("codex-rollout-5e1d");
    fireEvent.mouseDown(screen.getByTestId("delete-popover"));
    expect(screen.getByTestId("delete-popover")).toBeTruthy();
    close();
    expect(screen.queryByTestId("delete-popover")).toBeNull();
    expect(ops.deleteSession).not.toHaveBeenCalled();
  });
});

describe("the import popover", () => {
  it("scans on opening, selects the available apps when the list arrives, and imports them all", () => {
    const { ops, rerender } = renderSidebar();
    fireEvent.click(screen.getByTestId("sidebar-import"));
    expect(ops.scanImportSources).toHaveBeenCalledTimes(1);
    expect(screen.getByText("Scanning local apps…")).toBeTruthy();
    expect((screen.getByTestId("import-continue") as HTMLButtonElement).disabled).toBe(true);
    rerender({ importSources: APPS });
    const [claude, codex] = screen.getAllByTestId("import-app") as HTMLButtonElement[];
    expect(claude.getAttribute("aria-checked")).toBe("true");
    expect(claude.textContent).toContain("3 sessions · imports all");
    expect(codex.disabled).toBe(true);
    expect(codex.textContent).toContain("No local sessions found");
    fireEvent.click(claude);
    expect((screen.getByTestId("import-continue") as HTMLButtonElement).disabled).toBe(true);
    fireEvent.click(claude);
    // A rescan in which claude went away and codex appeared moves the selection to codex.
    rerender({
      importSources: [
        { ...APPS[0], available: false },
        { ...APPS[1], available: true, sessionCount: 2 },
      ],
    });
    fireEvent.click(screen.getByTestId("import-continue"));
    expect(ops.importAll).toHaveBeenCalledWith(["codex"]);
    expect(screen.queryByTestId("import-popover")).toBeNull();
  });

  it("imports one file by path with an optional name, from the field or from Browse", async () => {
    const browse = vi.fn(async () => "/home/u/Downloads/chat.jsonl");
    const { ops } = renderSidebar({ ops: makeOps({ browseSessionFile: browse }) });
    fireEvent.click(screen.getByTestId("sidebar-import"));
    fireEvent.click(screen.getByTestId("import-mode-custom"));
    const path = screen.getByTestId("import-path") as HTMLInputElement;
    expect(document.activeElement).toBe(path);
    expect((screen.getByTestId("import-confirm") as HTMLButtonElement).disabled).toBe(true);
    fireEvent.keyDown(path, { key: "Enter" });
    expect(ops.importSession).not.toHaveBeenCalled();
    await act(async () => fireEvent.click(screen.getByTestId("import-browse")));
    expect(path.value).toBe("/home/u/Downloads/chat.jsonl");
    fireEvent.click(screen.getByText("Codex"));
    fireEvent.change(screen.getByTestId("import-name"), { target: { value: "  chat-1  " } });
    fireEvent.keyDown(screen.getByTestId("import-name"), { key: "Enter" });
    expect(ops.importSession).toHaveBeenCalledWith("codex", "/home/u/Downloads/chat.jsonl", "chat-1");
    expect(screen.queryByTestId("import-popover")).toBeNull();
  });

  it("leaves the path alone when Browse is cancelled or fails", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const browse = vi.fn<() => Promise<string | null>>().mockResolvedValueOnce(null).mockRejectedValueOnce(new Error("no portal"));
    const { ops } = renderSidebar({ ops: makeOps({ browseSessionFile: browse }) });
    fireEvent.click(screen.getByTestId("sidebar-import"));
    fireEvent.click(screen.getByTestId("import-mode-custom"));
    const path = screen.getByTestId("import-path") as HTMLInputElement;
    fireEvent.change(path, { target: { value: " /typed.jsonl " } });
    await act(async () => fireEvent.click(screen.getByTestId("import-browse")));
    await act(async () => fireEvent.click(screen.getByTestId("import-browse")));
    expect(path.value).toBe(" /typed.jsonl ");
    expect(error).toHaveBeenCalledWith("session import browse failed", expect.any(Error));
    fireEvent.click(screen.getByTestId("import-confirm"));
    expect(ops.importSession).toHaveBeenCalledWith("claude", "/typed.jsonl", undefined);
  });
});

describe("head, workspace and footer", () => {
  it("opens the switcher below the workspace button and names the folder", () => {
    const { ops, rerender } = renderSidebar();
    const button = screen.getByTestId("sidebar-workspace");
    expect(screen.getByTestId("sidebar-workspace-name").textContent).toBe("app");
    expect(button.title).toBe("Switch workspace · /home/u/app");
    fireEvent.click(button);
    expect(ops.openWorkspacePopover).toHaveBeenCalledWith({ top: 6, left: 0 });
    rerender({ workspaceDir: undefined });
    expect(screen.getByTestId("sidebar-workspace-name").textContent).toBe("No workspace");
    expect(button.title).toBe("Pick workspace");
  });

  it.each<[string, keyof SidebarOps, unknown[]]>([
    ["sidebar-new-chat", "newChat", []],
    ["sidebar-rules", "openSettings", ["rules"]],
    ["sidebar-about", "openAbout", []],
    ["sidebar-settings", "openSettings", ["general"]],
  ])("%s calls %s", (testId, op, args) => {
    const { ops } = renderSidebar();
    fireEvent.click(screen.getByTestId(testId));
    expect(ops[op]).toHaveBeenCalledWith(...args);
  });
});
