import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { setLang } from "../../i18n";
import type { IncomingEvent } from "../../protocol";
import type { ActionSink } from "../../root/dispatch-registry";
import type { TabMeta } from "../../root/state";
import type { TabRuntimeInputs } from "../../runtime";
import { flushPromises, installRuntimeTestHost, type RuntimeTestHost } from "../../test-support/runtime-host";
import { TabRuntimeView } from "./tab-view";

let host: RuntimeTestHost;
beforeAll(() => setLang("en"));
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
