import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { getAppearance, setThemeStyle } from "../../appearance/theme";
import { setLang } from "../../i18n";
import type { JobInfo } from "../../protocol";
import { zeroUsage, type Balance, type UsageStats } from "../../state";
import { settings } from "../../test-support/state-fixtures";
import { getCurrency, resetCurrencyForTests, toggleCurrency } from "./currency";
import { StatusBar, type StatusBarOps, type StatusBarProps } from "./status-bar";

beforeAll(() => setLang("en"));
beforeEach(() => {
  localStorage.clear();
  resetCurrencyForTests();
  setThemeStyle("graphite");
});

function ops(): StatusBarOps {
  return {
    toggleJobs: vi.fn(),
    closeJobs: vi.fn(),
    stopJob: vi.fn(),
    stopAllJobs: vi.fn(),
    openWorkspacePopover: vi.fn(),
    openSettings: vi.fn(),
  };
}

function props(patch: Partial<StatusBarProps> = {}): StatusBarProps {
  return {
    ready: true,
    busy: false,
    settings: settings({ workspaceDir: "/home/u/proj", baseUrl: "https://api.example.com", model: "deepseek-v4-pro" }),
    usage: zeroUsage(),
    balance: null,
    jobs: [],
    jobsOpen: false,
    workspaceDir: "/home/u/proj",
    ops: ops(),
    ...patch,
  };
}

const seg = (id: string) => screen.getByTestId(id);
const job = (id: number, running: boolean): JobInfo => ({
  id,
  command: `job ${id}`,
  running,
  startedAt: 0,
  exitCode: running ? null : 0,
  sessionLabel: "s",
});

describe("StatusBar", () => {
  it("shows a turn's figures: cache rate, tokens and the spend in the display currency", () => {
    const usage: UsageStats = {
      ...zeroUsage(),
      totalCostUsd: 0.0123,
      totalPromptTokens: 15360,
      cacheHitTokens: 12000,
      cacheMissTokens: 3360,
    };
    render(<StatusBar {...props({ usage })} />);
    expect(seg("sb-cache").textContent).toBe("cache78%");
    expect(seg("sb-tokens").textContent).toBe("tokens15.4k");
    expect(seg("sb-spend").textContent).toBe("this turn¥ 0.0886");
    act(() => void toggleCurrency());
    expect(seg("sb-spend").textContent).toBe("this turn$ 0.0123");
  });

  it.each([
    [{ ready: false, busy: false }, "Offline", "offline"],
    [{ ready: false, busy: true }, "Offline", "offline"],
    [{ ready: true, busy: true }, "Running", "busy"],
    [{ ready: true, busy: false }, "Online", "online"],
  ])("%j shows %s", (flags, text, state) => {
    render(<StatusBar {...props(flags)} />);
    expect(screen.getByTestId("sb-connection-state").textContent).toBe(text);
    expect(seg("sb-connection").querySelector(".sb-dot")!.getAttribute("data-state")).toBe(state);
    expect(seg("sb-connection").title).toBe("API · https://api.example.com");
    expect(seg("sb-connection").textContent).toBe(`api.example.com${text}`);
  });

  it("shows the zero forms and dashes without settings, usage or balance, and hides only the workspace", () => {
    render(<StatusBar {...props({ settings: null, workspaceDir: undefined })} />);
    expect(seg("sb-connection").title).toBe("API · api.deepseek.com");
    expect(seg("sb-cache").textContent).toBe("cache0%");
    expect(seg("sb-tokens").textContent).toBe("tokens0");
    expect(seg("sb-spend").textContent).toBe("this turn¥ 0.0000");
    expect(seg("sb-model").textContent).toBe("—high");
    expect(seg("sb-model").title).toBe("model · effort high");
    expect(seg("sb-balance").textContent).toBe("balance—");
    expect(screen.queryByTestId("sb-workspace")).toBeNull();
  });

  it("counts running jobs and toggles the popover from the jobs segment", () => {
    const p = props({ jobs: [job(1, true), job(2, false), job(3, true)] });
    const { rerender } = render(<StatusBar {...p} />);
    expect(seg("sb-jobs").textContent).toBe("jobs2");
    expect(seg("sb-jobs").title).toBe("Background processes · CtrlJ");
    fireEvent.click(seg("sb-jobs"));
    expect(p.ops.toggleJobs).toHaveBeenCalledTimes(1);
    rerender(<StatusBar {...p} jobsOpen />);
    expect(seg("sb-jobs").getAttribute("data-active")).toBe("1");
    expect(screen.getByTestId("jobs-pop")).toBeTruthy();
  });

  it("opens the workspace switcher above its segment, settings from the model, and flips the currency from the balance", () => {
    const balance: Balance = {
      currency: "CNY",
      total: 13.5,
      isAvailable: true,
      infos: [
        { currency: "CNY", total: 12.5 },
        { currency: "USD", total: 1 },
      ],
    };
    const p = props({ balance });
    render(<StatusBar {...p} />);
    const ws = seg("sb-workspace");
    expect(ws.textContent).toBe("proj");
    expect(ws.title).toBe("Switch workspace · /home/u/proj");
    vi.spyOn(ws, "getBoundingClientRect").mockReturnValue({ top: 770, left: 600 } as DOMRect);
    fireEvent.click(ws);
    expect(p.ops.openWorkspacePopover).toHaveBeenCalledWith({ bottom: window.innerHeight - 770 + 6, left: 600 });
    fireEvent.click(seg("sb-model"));
    expect(p.ops.openSettings).toHaveBeenCalledWith("general");
    expect(seg("sb-balance").textContent).toBe("balance¥ 12.50 / $ 1.00");
    expect(getCurrency()).toBe("CNY");
    fireEvent.click(seg("sb-balance"));
    expect(getCurrency()).toBe("USD");
    expect(localStorage.getItem("veldrane.currency")).toBe("USD");
  });

  it("picks a style from its menu, and a press outside the menu closes it", () => {
    render(<StatusBar {...props()} />);
    expect(seg("sb-style").textContent).toBe("Graphite");
    fireEvent.click(seg("sb-style"));
    const menu = screen.getByTestId("style-picker");
    expect(within(menu).getAllByRole("menuitemradio").map((i) => i.textContent)).toEqual([
      "Graphitedark",
      "Sandstonelight",
      "Porcelainlight",
      "Midnightdark",
    ]);
    expect(within(menu).getByRole("menuitemradio", { checked: true }).textContent).toContain("Graphite");
    fireEvent.click(within(menu).getByText("Porcelain"));
    expect(getAppearance()).toMatchObject({ style: "porcelain", theme: "light" });
    expect(screen.queryByTestId("style-picker")).toBeNull();
    expect(seg("sb-style").textContent).toBe("Porcelain");

    fireEvent.click(seg("sb-style"));
    // A press on the segment itself is the segment's: its click closes the menu.
    fireEvent.pointerDown(seg("sb-style"));
    expect(screen.getByTestId("style-picker")).toBeTruthy();
    fireEvent.pointerDown(document.body);
    expect(screen.queryByTestId("style-picker")).toBeNull();
  });

  it.each([
    // how the menu is opened, how it is closed, where the bar was, where the opening put it, where it ends
    ["a press", "a pick", 0, 140, 0],
    ["a press", "a press outside", 30, 140, 30],
    ["a press", "the segment again", 0, 140, 0],
    ["the keyboard", "a pick", 0, 140, 140],
  ] as const)("opened by %s and closed by %s, a scrolled bar goes back to where it was", (opening, closing, before, opened, after) => {
    render(<StatusBar {...props()} />);
    const row = seg("sb-style").closest(".sb-row") as HTMLElement;
    row.scrollLeft = before;
    if (opening === "a press") fireEvent.pointerDown(seg("sb-style"));
    // The button near the end takes the focus, and that scrolls the bar.
    row.scrollLeft = opened;
    fireEvent.click(seg("sb-style"), { detail: opening === "a press" ? 1 : 0 });
    expect(screen.getByTestId("style-picker")).toBeTruthy();
    if (closing === "a pick") fireEvent.click(within(screen.getByTestId("style-picker")).getByText("Sandstone"));
    else if (closing === "a press outside") fireEvent.pointerDown(document.body);
    else {
      fireEvent.pointerDown(seg("sb-style"));
      fireEvent.click(seg("sb-style"), { detail: 1 });
    }
    expect(screen.queryByTestId("style-picker")).toBeNull();
    expect(row.scrollLeft).toBe(after);
  });
});

afterEach(() => vi.restoreAllMocks());
