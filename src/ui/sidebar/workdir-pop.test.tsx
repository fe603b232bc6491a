import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { setLang } from "../../i18n";
import { SEARCH_FOCUS_DELAY_MS, WorkdirPop, type WorkdirPopProps } from "./workdir-pop";

beforeAll(() => setLang("en"));
afterEach(() => vi.useRealTimers());

const RECENT = ["/home/u/app", "/home/u/notes", "/srv/api"];

function renderPop(props: Partial<WorkdirPopProps> = {}) {
  const handlers = { onPick: vi.fn(), onBrowse: vi.fn(), onClose: vi.fn() };
  render(<WorkdirPop anchor={null} recent={RECENT} current="/home/u/app" {...handlers} {...props} />);
  return handlers;
}

const rows = () => screen.queryAllByTestId("workdir-row").map((r) => r.dataset.path);
const search = () => screen.getByTestId("workdir-search") as HTMLInputElement;

describe("WorkdirPop", () => {
  it("lists the recent folders by name and path, the current one checked, and filters them", () => {
    renderPop();
    expect(rows()).toEqual(RECENT);
    const current = screen.getAllByTestId("workdir-row")[0];
    expect(current.getAttribute("aria-selected")).toBe("true");
    expect(current.textContent).toBe("app/home/u/app");
    fireEvent.change(search(), { target: { value: " HOME/U " } });
    expect(rows()).toEqual(["/home/u/app", "/home/u/notes"]);
    fireEvent.change(search(), { target: { value: "nowhere" } });
    expect(screen.getByText("No recent workspaces")).toBeTruthy();
  });

  it("focuses the search field shortly after opening", () => {
    vi.useFakeTimers();
    renderPop();
    expect(document.activeElement).not.toBe(search());
    act(() => vi.advanceTimersByTime(SEARCH_FOCUS_DELAY_MS));
    expect(document.activeElement).toBe(search());
  });

  it.each<[string, (h: ReturnType<typeof renderPop>) => void, string | null]>([
    ["a click on another folder picks it", () => fireEvent.click(screen.getAllByTestId("workdir-row")[2]), "/srv/api"],
    ["a click on the current folder picks nothing", () => fireEvent.click(screen.getAllByTestId("workdir-row")[0]), null],
    ["Enter picks the first row, even the current one", () => fireEvent.keyDown(search(), { key: "Enter" }), "/home/u/app"],
    [
      "Enter picks the first row left by the filter",
      () => {
        fireEvent.change(search(), { target: { value: "notes" } });
        fireEvent.keyDown(search(), { key: "Enter" });
      },
      "/home/u/notes",
    ],
    ["Escape closes", () => fireEvent.keyDown(search(), { key: "Escape" }), null],
    ["a press on the mask closes", () => fireEvent.mouseDown(screen.getByTestId("workdir-mask")), null],
  ])("%s and closes", (_case, act, picked) => {
    const h = renderPop();
    act(h);
    if (picked) expect(h.onPick).toHaveBeenCalledWith(picked);
    else expect(h.onPick).not.toHaveBeenCalled();
    expect(h.onClose).toHaveBeenCalledTimes(1);
  });

  it("stays open for presses inside, and Browse closes it before the folder dialog", () => {
    const h = renderPop();
    fireEvent.mouseDown(search());
    expect(h.onClose).not.toHaveBeenCalled();
    fireEvent.click(screen.getByTestId("workdir-browse"));
    expect(h.onClose).toHaveBeenCalledTimes(1);
    expect(h.onBrowse).toHaveBeenCalledTimes(1);
  });

  it("offers the current folder alone while there is no recent list", () => {
    const h = renderPop({ recent: [], current: "/w/cur" });
    expect(rows()).toEqual(["/w/cur"]);
    fireEvent.keyDown(search(), { key: "Enter" });
    expect(h.onPick).toHaveBeenCalledWith("/w/cur");
  });

  it.each<[string, WorkdirPopProps["anchor"], Record<string, string>]>([
    ["without an anchor at its default place", null, { left: "240px", top: "56px", "max-height": "calc(100vh - 68px)" }],
    ["below a control", { top: 80, left: 12 }, { left: "12px", top: "80px", "max-height": "calc(100vh - 92px)" }],
    ["above the status bar", { bottom: 30, left: 400 }, { left: "400px", bottom: "30px", "max-height": "calc(100vh - 42px)" }],
  ])("stands %s, no taller than the window leaves room for", (_case, anchor, style) => {
    renderPop({ anchor });
    const pop = screen.getByTestId("workdir-pop");
    for (const [prop, value] of Object.entries(style)) expect(pop.style.getPropertyValue(prop)).toBe(value);
  });
});
