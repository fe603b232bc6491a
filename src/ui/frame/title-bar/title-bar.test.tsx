import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { TitleBar, type TitleBarProps } from "./title-bar";
import { installFakeHost, type FakeHost } from "../../../test-support/view-host";

function props(over: Partial<TitleBarProps> = {}): TitleBarProps {
  return {
    sessionTitle: "Fix the build",
    model: "deepseek-v4-flash",
    sidebarOpen: true,
    contextPanelOpen: false,
    hasItems: true,
    onToggleSidebar: vi.fn(),
    onToggleContextPanel: vi.fn(),
    onOpenPalette: vi.fn(),
    onOpenSettings: vi.fn(),
    onCopyConversation: vi.fn(),
    onExportConversation: vi.fn(),
    onClearConversation: vi.fn(),
    ...over,
  };
}

let host: FakeHost;

beforeEach(() => {
  host = installFakeHost({ "window.isMaximized": () => false });
  document.documentElement.dataset.platform = "windows";
});

afterEach(() => {
  delete document.documentElement.dataset.platform;
});

async function renderBar(over: Partial<TitleBarProps> = {}) {
  const p = props(over);
  const view = render(<TitleBar {...p} />);
  // Let the first maximized read and the resize subscription settle.
  await waitFor(() => expect(host.listenerCount("window:resized")).toBe(1));
  return { p, ...view };
}

describe("TitleBar", () => {
  it.each([
    ["Sidebar (CtrlB)"],
    ["Context panel"],
    ["More"],
    ["Minimize"],
    ["Maximize"],
    ["Close"],
  ])("has a button titled %j", async (title) => {
    await renderBar();
    expect(screen.getByTitle(title).tagName).toBe("BUTTON");
  });

  it.each([
    ["a title and a model", { sessionTitle: "Fix", model: "deepseek-v4-pro" }, "/deepseek-v4-pro"],
    ["a title and no model", { sessionTitle: "Fix", model: undefined }, "/—"],
    ["no title", { sessionTitle: "", model: "deepseek-v4-pro" }, null],
  ])("crumb with %s", async (_name, over, crumb) => {
    const { container } = await renderBar(over);
    expect(container.querySelector(".titlebar-crumb")?.textContent ?? null).toBe(crumb);
  });

  it("marks the open panels and forwards the toggles", async () => {
    const { p } = await renderBar({ sidebarOpen: true, contextPanelOpen: false });
    const sidebar = screen.getByTitle("Sidebar (CtrlB)");
    const context = screen.getByTitle("Context panel");
    expect(sidebar.getAttribute("aria-pressed")).toBe("true");
    expect(context.getAttribute("aria-pressed")).toBe("false");
    fireEvent.click(sidebar);
    fireEvent.click(context);
    expect(p.onToggleSidebar).toHaveBeenCalledTimes(1);
    expect(p.onToggleContextPanel).toHaveBeenCalledTimes(1);
  });
});

describe("window buttons", () => {
  it.each([
    ["Minimize", "window.minimize"],
    ["Maximize", "window.toggleMaximize"],
    ["Close", "window.close"],
  ])("%s acts on the press and starts no drag", async (title, operation) => {
    await renderBar();
    const before = host.calls.length;
    const button = screen.getByTitle(title);

    fireEvent.click(button);
    expect(host.names().slice(before)).toEqual([]);

    fireEvent.mouseDown(button, { button: 2 });
    expect(host.names().slice(before)).toEqual([]);

    fireEvent.mouseDown(button, { button: 0 });
    expect(host.names().slice(before)).toEqual([operation]);
  });

  it("follows the maximized flag after each resize event", async () => {
    await renderBar();
    const middle = () => screen.getByTitle(/^(Maximize|Restore)$/);
    expect(middle().title).toBe("Maximize");
    expect(middle().querySelector("[data-glyph]")?.getAttribute("data-glyph")).toBe("maximize");

    host.answer("window.isMaximized", () => true);
    act(() => host.emit("window:resized"));
    await waitFor(() => expect(middle().title).toBe("Restore"));
    expect(middle().querySelector("[data-glyph]")?.getAttribute("data-glyph")).toBe("restore");

    host.answer("window.isMaximized", () => false);
    act(() => host.emit("window:resized"));
    await waitFor(() => expect(middle().title).toBe("Maximize"));
  });

  it("keeps the last flag when reading it fails", async () => {
    host.answer("window.isMaximized", () => true);
    await renderBar();
    await waitFor(() => expect(screen.getByTitle("Restore")).toBeTruthy());
    host.answer("window.isMaximized", () => {
      throw new Error("no window");
    });
    act(() => host.emit("window:resized"));
    await act(async () => {});
    expect(screen.getByTitle("Restore")).toBeTruthy();
  });

  it("title bars of several tabs share one read per resize", async () => {
    render(
      <>
        <TitleBar {...props()} />
        <TitleBar {...props()} />
      </>,
    );
    await waitFor(() => expect(host.listenerCount("window:resized")).toBe(1));
    host.answer("window.isMaximized", () => true);
    const reads = () => host.names().filter((n) => n === "window.isMaximized").length;
    const before = reads();
    act(() => host.emit("window:resized"));
    await waitFor(() => expect(screen.getAllByTitle("Restore")).toHaveLength(2));
    expect(reads() - before).toBe(1);
  });

  it("stops listening for resizes when it goes away", async () => {
    const { unmount } = await renderBar();
    unmount();
    expect(host.listenerCount("window:resized")).toBe(0);
  });

  it("shows the macOS controls at the left instead on macOS", async () => {
    document.documentElement.dataset.platform = "macos";
    const { container } = await renderBar();
    const group = screen.getByRole("group", { name: "Window controls" });
    expect(within(group).getAllByRole("button").map((b) => b.title)).toEqual(["Close", "Minimize", "Maximize"]);
    expect(container.querySelector(".window-buttons")).toBeNull();
    expect(container.querySelector(".titlebar")?.firstElementChild).toBe(group);
  });
});

describe("drag regions", () => {
  it("a press on the brand starts a window drag", async () => {
    const { container } = await renderBar();
    const before = host.calls.length;
    fireEvent.mouseDown(container.querySelector(".titlebar-brand")!, { button: 0, detail: 1 });
    expect(host.names().slice(before)).toEqual(["window.startDragging"]);
  });

  it.each([[".titlebar-brand"], [".titlebar-stretch"]])("a double click on %s toggles maximize once", async (sel) => {
    const user = userEvent.setup();
    const { container } = await renderBar();
    const before = host.calls.length;
    await user.dblClick(container.querySelector(sel)!);
    expect(host.names().slice(before).filter((n) => n === "window.toggleMaximize")).toHaveLength(1);
  });

  it("two quick double presses toggle twice, however high the click count runs", async () => {
    const { container } = await renderBar();
    const brand = container.querySelector(".titlebar-brand")!;
    const before = host.calls.length;
    for (const detail of [1, 2, 3, 4]) fireEvent.mouseDown(brand, { button: 0, detail });
    expect(host.names().slice(before)).toEqual(["window.startDragging", "window.toggleMaximize", "window.toggleMaximize"]);
  });

  it("a double click without a click count on the press still toggles", async () => {
    const { container } = await renderBar();
    const before = host.calls.length;
    fireEvent.doubleClick(container.querySelector(".titlebar-brand")!);
    expect(host.names().slice(before)).toEqual(["window.toggleMaximize"]);
  });

  it("maximizing by double click switches the middle button to Restore", async () => {
    const { container } = await renderBar();
    host.answer("window.toggleMaximize", () => {
      host.answer("window.isMaximized", () => true);
      // The window reports its new size as it maximizes.
      queueMicrotask(() => host.emit("window:resized"));
      return null;
    });
    fireEvent.doubleClick(container.querySelector(".titlebar-brand")!);
    await waitFor(() => expect(screen.getByTitle("Restore")).toBeTruthy());
  });

  it("a right press starts nothing", async () => {
    const { container } = await renderBar();
    const before = host.calls.length;
    fireEvent.mouseDown(container.querySelector(".titlebar-stretch")!, { button: 2 });
    expect(host.names().slice(before)).toEqual([]);
  });
});

describe("More menu", () => {
  const rowNames = () => screen.getAllByRole("menuitem").map((r) => r.querySelector(".titlebar-menu-label")?.textContent);

  it("lists its rows and closes after a choice", async () => {
    const { p } = await renderBar();
    fireEvent.click(screen.getByTitle("More"));
    expect(rowNames()).toEqual([
      "Command palette",
      "Copy conversation as Markdown",
      "Export Markdown",
      "Clear screen",
      "Settings",
    ]);
    fireEvent.click(screen.getByRole("menuitem", { name: /Command palette/ }));
    expect(p.onOpenPalette).toHaveBeenCalledTimes(1);
    expect(screen.queryByRole("menu")).toBeNull();
  });

  it.each([
    ["Command palette", "onOpenPalette"],
    ["Copy conversation as Markdown", "onCopyConversation"],
    ["Export Markdown", "onExportConversation"],
    ["Clear screen", "onClearConversation"],
    ["Settings", "onOpenSettings"],
  ] as const)("%s runs %s", async (row, action) => {
    const { p } = await renderBar({ hasItems: true });
    fireEvent.click(screen.getByTitle("More"));
    fireEvent.click(screen.getByRole("menuitem", { name: new RegExp(row) }));
    expect(p[action]).toHaveBeenCalledTimes(1);
  });

  it.each([["Copy conversation as Markdown"], ["Export Markdown"]])(
    "with an empty conversation %s is dimmed, does nothing and closes the menu",
    async (row) => {
      const { p } = await renderBar({ hasItems: false });
      fireEvent.click(screen.getByTitle("More"));
      const item = screen.getByRole("menuitem", { name: new RegExp(row) });
      expect(item.getAttribute("aria-disabled")).toBe("true");
      fireEvent.click(item);
      expect(p.onCopyConversation).not.toHaveBeenCalled();
      expect(p.onExportConversation).not.toHaveBeenCalled();
      expect(screen.queryByRole("menu")).toBeNull();
    },
  );

  it("shows key caps for the palette and settings rows", async () => {
    await renderBar();
    fireEvent.click(screen.getByTitle("More"));
    const keys = (name: RegExp) =>
      [...screen.getByRole("menuitem", { name }).querySelectorAll("kbd")].map((k) => k.getAttribute("data-key"));
    expect(keys(/Command palette/)).toEqual(["mod", "K"]);
    expect(keys(/^Settings/)).toEqual(["mod", ","]);
  });

  it("closes on a press outside, not on a press inside", async () => {
    const { container } = await renderBar();
    fireEvent.click(screen.getByTitle("More"));
    fireEvent.mouseDown(screen.getByRole("menu"));
    expect(screen.queryByRole("menu")).not.toBeNull();
    fireEvent.mouseDown(container.querySelector(".titlebar-stretch")!);
    expect(screen.queryByRole("menu")).toBeNull();
  });

  it("a press on a window button closes it too", async () => {
    await renderBar();
    fireEvent.click(screen.getByTitle("More"));
    fireEvent.mouseDown(screen.getByTitle("Minimize"));
    expect(screen.queryByRole("menu")).toBeNull();
    expect(host.names()).toContain("window.minimize");
  });

  it("opens on its first row; the arrows walk the rows, Escape closes it back to its button", async () => {
    await renderBar({ hasItems: true });
    const more = screen.getByTitle("More");
    more.focus();
    fireEvent.click(more);
    const focusedRow = () => document.activeElement?.querySelector(".titlebar-menu-label")?.textContent;
    expect(focusedRow()).toBe("Command palette");
    fireEvent.keyDown(document.activeElement!, { key: "ArrowUp" });
    expect(focusedRow()).toBe("Settings");
    fireEvent.keyDown(document.activeElement!, { key: "ArrowDown" });
    fireEvent.keyDown(document.activeElement!, { key: "ArrowDown" });
    expect(focusedRow()).toBe("Copy conversation as Markdown");
    act(() => void fireEvent.keyDown(document.activeElement!, { key: "Escape" }));
    expect(screen.queryByRole("menu")).toBeNull();
    expect(document.activeElement).toBe(more);
  });

  it("Tab leaves the menu and closes it", async () => {
    await renderBar();
    fireEvent.click(screen.getByTitle("More"));
    fireEvent.keyDown(document.activeElement!, { key: "Tab" });
    expect(screen.queryByRole("menu")).toBeNull();
  });

  it("the More button toggles it", async () => {
    await renderBar();
    const more = screen.getByTitle("More");
    fireEvent.click(more);
    expect(more.getAttribute("aria-expanded")).toBe("true");
    fireEvent.mouseDown(more);
    fireEvent.click(more);
    expect(screen.queryByRole("menu")).toBeNull();
  });
});
