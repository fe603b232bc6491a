import { beforeEach, describe, expect, it, vi } from "vitest";
import { fireEvent, render, screen } from "@testing-library/react";
import type { TabMeta } from "../../../root/state";
import { TabBar, type TabBarProps } from "./tab-bar";

function renderBar(over: Partial<TabBarProps> = {}) {
  const p: TabBarProps = {
    tabs: [
      { id: "t1", workspaceDir: "/home/u/proj/" },
      { id: "t2", workspaceDir: "C:\\work\\app\\" },
    ],
    focusedId: "t1",
    onFocusTab: vi.fn(),
    onCloseTab: vi.fn(),
    onNewTab: vi.fn(),
    canCloseTab: true,
    ...over,
  };
  const view = render(<TabBar {...p} />);
  return { p, ...view };
}

const tabById = (container: HTMLElement, id: string) =>
  container.querySelector<HTMLElement>(`[data-tab-id="${id}"]`)!;

beforeEach(() => {
  document.documentElement.dataset.platform = "windows";
});

describe("TabBar", () => {
  it.each<[string, TabMeta, string, string]>([
    ["a Windows folder", { id: "a", workspaceDir: "C:\\work\\app\\" }, "app", "C:\\work\\app\\"],
    ["a POSIX folder", { id: "a", workspaceDir: "/home/u/proj/" }, "proj", "/home/u/proj/"],
    ["no folder", { id: "a" }, "workspace", "workspace"],
  ])("labels a tab with %s", (_name, tab, label, tooltip) => {
    const { container } = renderBar({ tabs: [tab], focusedId: "a", canCloseTab: false });
    const el = tabById(container, "a");
    expect(el.querySelector(".tab-label")?.textContent).toBe(label);
    expect(el.title).toBe(tooltip);
  });

  it("marks only the focused tab as selected", () => {
    const { container } = renderBar({ focusedId: "t2" });
    expect(tabById(container, "t1").getAttribute("aria-selected")).toBe("false");
    expect(tabById(container, "t2").getAttribute("aria-selected")).toBe("true");
    expect(tabById(container, "t2").closest(".tab")!.classList.contains("is-focused")).toBe(true);
  });

  it("has no close button with a single tab", () => {
    renderBar({ tabs: [{ id: "t1", workspaceDir: "/a" }], canCloseTab: false });
    expect(screen.queryByRole("button", { name: "Close tab" })).toBeNull();
  });

  it("closing the unfocused tab closes it and leaves the focus alone", () => {
    const { container, p } = renderBar();
    const close = tabById(container, "t2").closest(".tab")!.querySelector<HTMLButtonElement>(".tab-close")!;
    fireEvent.click(close);
    expect(p.onCloseTab).toHaveBeenCalledWith("t2");
    expect(p.onFocusTab).not.toHaveBeenCalled();
  });

  it("clicking a tab focuses it; the focused one stays as it is", () => {
    const { container, p } = renderBar();
    fireEvent.click(tabById(container, "t1"));
    expect(p.onFocusTab).not.toHaveBeenCalled();
    fireEvent.click(tabById(container, "t2"));
    expect(p.onFocusTab).toHaveBeenCalledWith("t2");
  });

  it.each([["Enter"], [" "]])("%j on a tab focuses it, but not on its close button", (key) => {
    const { container, p } = renderBar();
    const tab = tabById(container, "t2");
    fireEvent.keyDown(tab.closest(".tab")!.querySelector(".tab-close")!, { key });
    expect(p.onFocusTab).not.toHaveBeenCalled();
    fireEvent.keyDown(tab, { key });
    expect(p.onFocusTab).toHaveBeenCalledWith("t2");
  });

  it("is a landmark, reached once by Tab at the focused tab; the arrows walk the tabs and wrap", () => {
    const { container, p } = renderBar({
      tabs: [{ id: "t1" }, { id: "t2" }, { id: "t3" }],
      focusedId: "t2",
    });
    expect(screen.getByRole("navigation", { name: "Tabs" })).toBeTruthy();
    expect(["t1", "t2", "t3"].map((id) => tabById(container, id).tabIndex)).toEqual([-1, 0, -1]);
    // A tab holds no other control: its close button is its neighbour.
    expect(tabById(container, "t2").querySelector("button")).toBeNull();
    tabById(container, "t2").focus();
    const walk = (key: string) => {
      fireEvent.keyDown(document.activeElement!, { key });
      return (document.activeElement as HTMLElement).dataset.tabId;
    };
    expect([walk("ArrowRight"), walk("ArrowRight"), walk("ArrowLeft"), walk("Home"), walk("End")]).toEqual([
      "t3",
      "t1",
      "t3",
      "t1",
      "t3",
    ]);
    expect(p.onFocusTab).not.toHaveBeenCalled();
    walk("Enter");
    expect(p.onFocusTab).toHaveBeenCalledWith("t3");
  });

  it("offers a new tab with the shortcut in its tooltip", () => {
    const { p } = renderBar();
    const button = screen.getByRole("button", { name: /New tab/ });
    expect(button.title).toBe("New tab CtrlT");
    fireEvent.click(button);
    expect(p.onNewTab).toHaveBeenCalledTimes(1);
  });

  it("shows ⌘ in the new-tab tooltip on macOS", () => {
    document.documentElement.dataset.platform = "macos";
    renderBar();
    expect(screen.getByRole("button", { name: /New tab/ }).title).toBe("New tab ⌘T");
  });
});
