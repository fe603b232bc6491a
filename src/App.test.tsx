import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { StrictMode } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { App } from "./App";
import { RootController } from "./root/controller";
import { installRpcTestHost, ManualFrames, settle, type RpcTestHost } from "./test-support/rpc-host";
import { SPLASH_FLAG_KEY } from "./ui/frame/splash";
import { flashToast } from "./ui/common/toast";

let host: RpcTestHost;
let frames: ManualFrames;

beforeEach(() => {
  // As after a reload: most tests look at the root, not at the splash in front of it.
  sessionStorage.setItem(SPLASH_FLAG_KEY, "1");
  host = installRpcTestHost();
  frames = new ManualFrames();
  vi.spyOn(console, "error").mockImplementation(() => {});
  vi.spyOn(console, "warn").mockImplementation(() => {});
});
afterEach(() => vi.restoreAllMocks());

async function renderApp() {
  const controller = new RootController(frames);
  render(
    <StrictMode>
      <App controller={controller} />
    </StrictMode>,
  );
  await act(settle);
  return controller;
}

const emit = (event: Record<string, unknown>) => act(() => host.emitEvent(event));
const splash = () => document.querySelector(".splash");

describe("App", () => {
  it("starts the agent once under StrictMode's double mount", async () => {
    await renderApp();
    expect(host.spawnCalls).toBe(1);
    expect(host.listenerCount("rpc:event")).toBe(1);
    expect(host.sent).toEqual([{ cmd: "desktop_resync" }]);
  });

  it("shows the failure screen when the spawn fails, and Retry recovers", async () => {
    host.spawnError = "spawn: node was not found";
    await renderApp();
    await act(() => host.emit("rpc:stderr", { data: "hint: install Node" }));
    expect(screen.getByTestId("startup-failure-details").textContent).toBe("spawn: node was not found\nhint: install Node");

    host.spawnError = undefined;
    fireEvent.click(screen.getByRole("button", { name: "Retry" }));
    await act(settle);
    expect(screen.queryByTestId("startup-failure")).toBeNull();
    expect(host.spawnCalls).toBe(2);
    expect(host.listenerCount("rpc:event")).toBe(1);

    await emit({ type: "$tab_opened", tabId: "t1", workspaceDir: "/home/me/project", active: true });
    const tabs = screen.getAllByRole("tab").filter((tab) => tab.closest(".tabbar"));
    expect(tabs.map((tab) => tab.textContent)).toEqual([expect.stringContaining("project")]);
  });

  it("shows the exit text when the agent ends before any tab", async () => {
    await renderApp();
    await act(() => host.emit("rpc:stderr", { data: "TypeError: x is undefined" }));
    await act(() => host.emit("rpc:exit", { code: 1 }));
    expect(screen.getByRole("alert").textContent).toContain("veldrane exited (code 1)\nTypeError: x is undefined");
  });

  it("shows the focused tab only, streams an answer per frame and sends typed text", async () => {
    await renderApp();
    await emit({ type: "$tab_opened", tabId: "a", workspaceDir: "/w/a" });
    await emit({ type: "$tab_opened", tabId: "b", workspaceDir: "/w/b" });
    await emit({ type: "$ready", tabId: "a" });
    const [tabA, tabB] = screen.getAllByTestId("tab-runtime");
    expect(tabA.hidden).toBe(false);
    expect(tabB.hidden).toBe(true);

    const input = within(tabA).getByTestId("composer-input");
    fireEvent.change(input, { target: { value: "  explain this  " } });
    fireEvent.keyDown(input, { key: "Enter" });
    await act(settle);
    expect(host.lines.at(-1)).toBe('{"tabId":"a","cmd":"user_input","text":"explain this"}');
    expect(within(tabA).getAllByTestId("message")[0].textContent).toBe("explain this");

    await emit({ type: "model.turn.started", tabId: "a", turn: 1, model: "m" });
    await emit({ type: "model.delta", tabId: "a", turn: 1, channel: "content", text: "It " });
    await emit({ type: "model.delta", tabId: "a", turn: 1, channel: "content", text: "works" });
    const answer = () => within(tabA).getAllByTestId("message")[1].textContent;
    expect(answer()).toBe("");
    act(() => frames.step());
    expect(answer()).toBe("It works");
  });

  it("the agent's end shows an error in every tab and keeps them on screen", async () => {
    await renderApp();
    await emit({ type: "$tab_opened", tabId: "a" });
    await emit({ type: "$ready", tabId: "a" });
    await act(() => host.emit("rpc:exit", { code: null }));
    expect(screen.queryByTestId("startup-failure")).toBeNull();
    expect(screen.getByRole("alert").textContent).toContain("veldrane exited (code ?)");
    expect((screen.getByTestId("composer-send") as HTMLButtonElement).disabled).toBe(true);
  });

  it("a restarted agent's tab under a new id is the same tab: its draft and the interrupted answer stay", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "Date"] });
    try {
      await renderApp();
      await emit({ type: "$tab_opened", tabId: "a", workspaceDir: "/w/a" });
      await emit({ type: "$ready", tabId: "a" });
      fireEvent.change(screen.getByTestId("composer-input"), { target: { value: "explain" } });
      fireEvent.keyDown(screen.getByTestId("composer-input"), { key: "Enter" });
      await emit({ type: "model.turn.started", tabId: "a", turn: 1, model: "m" });
      await act(() => host.emit("rpc:exit", { code: 137 }));
      expect(screen.getByTestId("agent-bar").textContent).toContain("Restarting it (try 1 of 3)");
      fireEvent.change(screen.getByTestId("composer-input"), { target: { value: "typed while it was down" } });

      await act(() => vi.advanceTimersByTimeAsync(500));
      expect(host.spawnCalls).toBe(2);
      await emit({ type: "$tab_opened", tabId: "n1", workspaceDir: "/w/a", active: true });
      await emit({ type: "$ready", tabId: "n1" });
      await act(() => vi.advanceTimersByTimeAsync(1000));
      const tab = screen.getByTestId("tab-runtime");
      expect(tab.dataset.tabId).toBe("n1");
      expect((within(tab).getByTestId("composer-input") as HTMLTextAreaElement).value).toBe("typed while it was down");
      expect(within(tab).getAllByTestId("message").map((m) => m.dataset.kind)).toEqual(["user", "assistant", "interrupted", "error"]);
      expect(screen.queryByTestId("agent-bar")).toBeNull();
      expect((within(tab).getByTestId("interrupted-retry") as HTMLButtonElement).disabled).toBe(false);
    } finally {
      vi.useRealTimers();
    }
  });

  it("closing and focusing tabs from the tab bar goes through the root", async () => {
    const controller = await renderApp();
    await emit({ type: "$tab_opened", tabId: "a" });
    await emit({ type: "$tab_opened", tabId: "b" });
    const bar = () => screen.getAllByRole("tablist").find((list) => list.closest(".tabbar"))!;
    const tab = (id: string) => bar().querySelector(`[data-tab-id="${id}"]`) as HTMLElement;
    fireEvent.click(tab("b"));
    expect(controller.getSnapshot().focusedTabId).toBe("b");
    fireEvent.click(within(tab("a").closest(".tab") as HTMLElement).getByRole("button", { hidden: true }));
    await act(settle);
    expect(host.sent.at(-1)).toEqual({ cmd: "tab_close", tabId: "a" });
    expect(controller.getSnapshot().focusedTabId).toBe("b");
  });

  it("draws the splash over the failure screen at a fresh start, and only once per page session", async () => {
    sessionStorage.clear();
    host.spawnError = "spawn: node was not found";
    await renderApp();
    expect(screen.getByTestId("startup-failure")).toBeTruthy();
    expect(splash()).not.toBeNull();

    fireEvent.keyDown(window, { key: "Enter" });
    expect(splash()).toBeNull();
    expect(sessionStorage.getItem(SPLASH_FLAG_KEY)).toBe("1");

    // What a reload does to the root: a new mount in the same page session.
    cleanup();
    await renderApp();
    expect(screen.getByTestId("startup-failure")).toBeTruthy();
    expect(splash()).toBeNull();
  });

  it("shows window-wide toasts whatever the root shows", async () => {
    await renderApp();
    act(() => flashToast("Copied"));
    expect(screen.getByRole("status").textContent).toBe("Copied");
    await emit({ type: "$tab_opened", tabId: "a" });
    expect(screen.getByRole("status").textContent).toBe("Copied");
  });

  it("hands every tab one layout: a drag in one tab widens the sidebar of all, stored at the release", async () => {
    localStorage.setItem("veldrane.sideWidth", "260");
    localStorage.removeItem("veldrane.sideCollapsed");
    await renderApp();
    await emit({ type: "$tab_opened", tabId: "a", active: true });
    await emit({ type: "$tab_opened", tabId: "b" });
    const [tabA, tabB] = screen.getAllByTestId("tab-runtime");
    const sideWidth = (tab: HTMLElement) => tab.style.getPropertyValue("--side-width");
    expect([sideWidth(tabA), sideWidth(tabB)]).toEqual(["260px", "260px"]);

    fireEvent.pointerDown(within(tabA).getByTestId("column-handle-side"), { button: 0, clientX: 260 });
    expect(tabA.dataset.dragging).toBe("true");
    expect(document.documentElement.style.cursor).toBe("col-resize");
    fireEvent.pointerMove(window, { clientX: 300 });
    expect([sideWidth(tabA), sideWidth(tabB)]).toEqual(["300px", "300px"]);
    expect(localStorage.getItem("veldrane.sideWidth")).toBe("260");
    fireEvent.pointerUp(window, { clientX: 300 });
    expect(tabA.dataset.dragging).toBeUndefined();
    expect(document.documentElement.style.cursor).toBe("");
    expect(localStorage.getItem("veldrane.sideWidth")).toBe("300");

    // The title bar's toggle folds the sidebar of every tab, and remembers it.
    fireEvent.click(within(tabA).getByTitle(/^Sidebar/));
    expect([sideWidth(tabA), sideWidth(tabB)]).toEqual(["0px", "0px"]);
    expect(localStorage.getItem("veldrane.sideCollapsed")).toBe("1");
    expect(within(tabA).queryByTestId("column-handle-side")).toBeNull();
    localStorage.clear();
  });
});
