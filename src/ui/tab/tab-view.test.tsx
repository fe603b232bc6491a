import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { setLang } from "../../i18n";
import type { IncomingEvent } from "../../protocol";
import type { ActionSink } from "../../root/dispatch-registry";
import type { TabMeta } from "../../root/state";
import type { TabRuntimeInputs } from "../../runtime";
import { flushPromises, installRuntimeTestHost, type RuntimeTestHost } from "../../test-support/runtime-host";
import { ABOUT_VIEW, SETTINGS_VIEW, TabRuntimeView } from "./tab-view";

let host: RuntimeTestHost;
beforeAll(async () => {
  setLang("en");
  // The dialogs open at once here, as they do in the app once their code has loaded.
  await Promise.all([SETTINGS_VIEW.load(), ABOUT_VIEW.load()]);
});
beforeEach(() => {
  host = installRuntimeTestHost();
  vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(() => vi.restoreAllMocks());

function renderTabs(focusedId: string, ids: string[] = ["a", "b"]) {
  const sinks = new Map<string, ActionSink>();
  const tabs: TabMeta[] = ids.map((id) => ({ id, workspaceDir: `/w/${id}` }));
  const props = (id: string): TabRuntimeInputs => ({
    tabId: id,
    focused: id === focusedId,
    registerDispatch: (tabId, sink) => (sink ? sinks.set(tabId, sink) : sinks.delete(tabId)),
    onNewTab: vi.fn(),
    onCloseTab: vi.fn(),
    closeTab: vi.fn(),
    canCloseTab: ids.length > 1,
    tabs,
    focusedTabId: focusedId,
    setFocusedTabId: vi.fn(),
  });
  render(
    <>
      {ids.map((id) => (
        <TabRuntimeView key={id} {...props(id)} />
      ))}
    </>,
  );
  const emit = (tabId: string, event: Record<string, unknown>) =>
    act(() => sinks.get(tabId)!({ t: "incoming", event: { tabId, ...event } as IncomingEvent }));
  const windowOf = (tabId: string) =>
    screen.getAllByTestId("tab-runtime").find((el) => el.dataset.tabId === tabId) as HTMLElement;
  const deliver = (tabId: string, action: Parameters<ActionSink>[0]) => act(() => sinks.get(tabId)!(action));
  return { emit, windowOf, deliver };
}

describe("TabView", () => {
  it("shows only the focused tab's window, each with its title bar and tab bar", () => {
    const { windowOf } = renderTabs("b");
    expect(windowOf("a").hidden).toBe(true);
    expect(windowOf("b").hidden).toBe(false);
    expect(windowOf("b").querySelector(".tabbar [role=tablist]")).toBeTruthy();
    expect(within(windowOf("b")).getByText("Veldrane")).toBeTruthy();
  });

  it("Enter while busy queues the text and the queued message leaves after the turn", async () => {
    const { emit, windowOf } = renderTabs("a", ["a"]);
    emit("a", { type: "$ready" });
    const input = within(windowOf("a")).getByTestId("composer-input");
    fireEvent.change(input, { target: { value: "first" } });
    fireEvent.keyDown(input, { key: "Enter" });
    fireEvent.change(input, { target: { value: "second" } });
    fireEvent.keyDown(input, { key: "Enter" });
    expect((input as HTMLTextAreaElement).value).toBe("");
    expect(within(windowOf("a")).getAllByTestId("queued-send").map((el) => el.getAttribute("title"))).toEqual(["second"]);

    emit("a", { type: "$turn_complete" });
    await act(flushPromises);
    const inputs = host.lines.map((l) => JSON.parse(l)).filter((c) => c.cmd === "user_input").map((c) => c.text);
    expect(inputs).toEqual(["first", "second"]);
    expect(within(windowOf("a")).queryByTestId("queued-send")).toBeNull();
  });

  it("the stop button aborts and gives the message back to the composer", () => {
    const { emit, windowOf } = renderTabs("a", ["a"]);
    emit("a", { type: "$ready" });
    const input = within(windowOf("a")).getByTestId("composer-input") as HTMLTextAreaElement;
    fireEvent.change(input, { target: { value: "explain the parser" } });
    fireEvent.keyDown(input, { key: "Enter" });
    fireEvent.click(within(windowOf("a")).getByTestId("composer-stop"));
    expect(host.lines.at(-1)).toBe('{"tabId":"a","cmd":"abort"}');
    expect(input.value).toBe("explain the parser");
    expect(document.activeElement).toBe(input);
  });

  it("shows the tab's toast and the setup view when setup is needed", () => {
    const { emit, windowOf } = renderTabs("a", ["a"]);
    emit("a", { type: "$needs_setup" });
    expect(within(windowOf("a")).getByTestId("setup")).toBeTruthy();
    fireEvent.click(within(windowOf("a")).getByRole("button", { name: "More" }));
    fireEvent.click(within(windowOf("a")).getByText("Copy conversation as Markdown"));
    // An empty conversation's copy row does nothing.
    expect(within(windowOf("a")).queryByRole("status")).toBeNull();
    emit("a", { type: "$ready" });
    const input = within(windowOf("a")).getByTestId("composer-input");
    fireEvent.change(input, { target: { value: "/effort low" } });
    fireEvent.keyDown(input, { key: "Enter" });
    expect(within(windowOf("a")).getByRole("status").textContent).toBe("Effort → low");
  });

  it("the connection segment follows the agent: Offline at its exit, Online again once a tab is ready", () => {
    const { emit, windowOf, deliver } = renderTabs("a", ["a"]);
    const connection = () => within(windowOf("a")).getByTestId("sb-connection-state").textContent;
    expect(connection()).toBe("Offline");
    emit("a", { type: "$ready" });
    expect(connection()).toBe("Online");
    deliver("a", { t: "rpc_exit", code: 137 });
    expect(connection()).toBe("Offline");
    emit("a", { type: "$ready" });
    expect(connection()).toBe("Online");
  });

  it("Ctrl+J opens the jobs popover, and Escape during a turn closes it without aborting the turn", () => {
    const { emit, windowOf } = renderTabs("a", ["a"]);
    emit("a", { type: "$ready" });
    const input = within(windowOf("a")).getByTestId("composer-input");
    fireEvent.change(input, { target: { value: "start the server" } });
    fireEvent.keyDown(input, { key: "Enter" });
    fireEvent.keyDown(input, { key: "j", ctrlKey: true });
    expect(within(windowOf("a")).getByTestId("jobs-pop")).toBeTruthy();
    expect(within(windowOf("a")).getByTestId("sb-jobs").getAttribute("data-active")).toBe("1");
    fireEvent.keyDown(input, { key: "Escape" });
    expect(within(windowOf("a")).queryByTestId("jobs-pop")).toBeNull();
    expect(host.lines.map((l) => JSON.parse(l).cmd)).not.toContain("abort");
    // With the popover closed, Escape outside a text field aborts as before.
    fireEvent.keyDown(document.body, { key: "Escape" });
    expect(host.lines.at(-1)).toBe('{"tabId":"a","cmd":"abort"}');
  });
});

describe("TabView's sidebar and workspace switcher", () => {
  const sent = () => host.lines.map((l) => JSON.parse(l));
  const settings = (extra: Record<string, unknown> = {}) => ({
    type: "$settings",
    workspaceDir: "/w/a",
    recentWorkspaces: ["/w/a", "/w/other"],
    ...extra,
  });

  it("lists the tab's sessions, loads one, and clears the view when the open one is deleted", () => {
    const { emit, windowOf } = renderTabs("a", ["a"]);
    const tab = within(windowOf("a"));
    emit("a", { type: "$ready" });
    emit("a", {
      type: "$sessions",
      items: [
        { name: "desktop-202501310945", messageCount: 2, mtime: "2025-01-31T09:45:00Z", summary: "Parser fix" },
        { name: "desktop-202501311000", messageCount: 2, mtime: "2025-01-31T10:00:00Z" },
      ],
    });
    fireEvent.click(tab.getByTitle("desktop-202501311000"));
    expect(sent().at(-1)).toEqual({ tabId: "a", cmd: "session_load", name: "desktop-202501311000" });
    emit("a", { type: "$session_loaded", name: "desktop-202501311000", messages: [{ kind: "user", text: "hello there" }] });
    expect(tab.getByTestId("thread").textContent).toContain("hello there");

    const open = tab.getAllByTestId("session-row").find((r) => r.dataset.session === "desktop-202501311000")!;
    fireEvent.click(within(open).getByTestId("session-delete"));
    fireEvent.click(tab.getByTestId("delete-confirm"));
    expect(sent().at(-1)).toEqual({ tabId: "a", cmd: "session_delete", name: "desktop-202501311000" });
    expect(tab.getByTestId("thread").textContent).not.toContain("hello there");
  });

  it("opens the About box from the sidebar's About row", () => {
    const { windowOf } = renderTabs("a", ["a"]);
    fireEvent.click(within(windowOf("a")).getByTestId("sidebar-about"));
    expect(within(windowOf("a")).getByRole("dialog", { name: /About|Veldrane/ })).toBeTruthy();
  });

  it("opens the switcher from the crumb, the sidebar and Ctrl+O, and a pick sends only the folder", () => {
    const { emit, windowOf } = renderTabs("a", ["a"]);
    const tab = within(windowOf("a"));
    emit("a", { type: "$ready" });
    emit("a", settings());
    fireEvent.click(within(tab.getByTestId("main-head")).getByTitle("/w/a"));
    expect(tab.getByTestId("workdir-pop")).toBeTruthy();
    fireEvent.mouseDown(tab.getByTestId("workdir-mask"));
    expect(tab.queryByTestId("workdir-pop")).toBeNull();

    fireEvent.keyDown(window, { key: "o", ctrlKey: true });
    expect(tab.getByTestId("workdir-pop").style.left).toBe("240px");
    fireEvent.keyDown(window, { key: "o", ctrlKey: true });
    expect(tab.queryByTestId("workdir-pop")).toBeNull();

    fireEvent.click(tab.getByTestId("sidebar-workspace"));
    fireEvent.click(tab.getAllByTestId("workdir-row")[1]);
    expect(sent().at(-1)).toEqual({ tabId: "a", cmd: "settings_save", workspaceDir: "/w/other" });
    expect(tab.queryByTestId("workdir-pop")).toBeNull();
  });

  it("Browse in the switcher opens the folder dialog and sends the chosen folder", async () => {
    host.answers["dialog.open"] = () => "/w/picked";
    const { emit, windowOf } = renderTabs("a", ["a"]);
    emit("a", settings());
    fireEvent.click(within(windowOf("a")).getByTestId("sidebar-workspace"));
    fireEvent.click(within(windowOf("a")).getByTestId("workdir-browse"));
    await act(flushPromises);
    expect(host.callsOf("dialog.open")).toEqual([{ title: "Switch workspace", defaultPath: "/w/a", directory: true, multiple: false }]);
    expect(sent().at(-1)).toEqual({ tabId: "a", cmd: "settings_save", workspaceDir: "/w/picked" });
  });

  it("Browse in the import popover asks for one JSONL file", async () => {
    host.answers["dialog.open"] = () => "/tmp/chat.jsonl";
    const { windowOf } = renderTabs("a", ["a"]);
    const tab = within(windowOf("a"));
    fireEvent.click(tab.getByTestId("sidebar-import"));
    expect(sent().at(-1)).toEqual({ tabId: "a", cmd: "session_import_scan" });
    fireEvent.click(tab.getByTestId("import-mode-custom"));
    await act(async () => fireEvent.click(tab.getByTestId("import-browse")));
    expect(host.callsOf("dialog.open")).toEqual([
      { title: "Import session", filters: [{ name: "JSONL", extensions: ["jsonl", "json"] }], directory: false, multiple: false },
    ]);
    fireEvent.click(tab.getByTestId("import-confirm"));
    expect(sent().at(-1)).toEqual({ tabId: "a", cmd: "session_import", source: "claude", path: "/tmp/chat.jsonl" });
  });
});

describe("the tab's palette and Escape", () => {
  const pressOnWindow = (init: KeyboardEventInit) => act(() => void fireEvent.keyDown(window, init));
  const sent = (cmd: string) => host.lines.map((l) => JSON.parse(l)).filter((c) => c.cmd === cmd);

  it("Ctrl+K opens only the focused tab's palette; Escape closes it before it stops the turn", () => {
    const { emit, windowOf } = renderTabs("a");
    emit("a", { type: "$ready" });
    const input = within(windowOf("a")).getByTestId("composer-input");
    fireEvent.change(input, { target: { value: "work" } });
    fireEvent.keyDown(input, { key: "Enter" });
    pressOnWindow({ key: "k", ctrlKey: true });
    expect(within(windowOf("a")).getByTestId("palette")).toBeTruthy();
    expect(within(windowOf("b")).queryByTestId("palette")).toBeNull();

    const query = within(windowOf("a")).getByTestId("palette-input");
    act(() => void fireEvent.keyDown(query, { key: "Escape" }));
    expect(within(windowOf("a")).queryByTestId("palette")).toBeNull();
    expect(sent("abort")).toEqual([]);
    pressOnWindow({ key: "Escape" });
    expect(sent("abort")).toHaveLength(1);
  });

  it("opens from the title bar menu and loads a saved session the agent reported", () => {
    const { emit, windowOf } = renderTabs("a", ["a"]);
    emit("a", { type: "$ready" });
    emit("a", { type: "$sessions", items: [{ name: "s-7", messageCount: 5, mtime: "2025-01-01", summary: "Tune the lexer" }] });
    const open = () => fireEvent.click(within(windowOf("a")).getByRole("button", { name: "More" }));
    open();
    fireEvent.click(within(windowOf("a")).getByText("Command palette"));
    const query = within(windowOf("a")).getByTestId("palette-input");
    fireEvent.change(query, { target: { value: "lexer" } });
    fireEvent.keyDown(query, { key: "Enter" });
    expect(sent("session_load")).toEqual([{ tabId: "a", cmd: "session_load", name: "s-7" }]);
    expect(within(windowOf("a")).queryByTestId("palette")).toBeNull();
  });
});
