import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, fireEvent, render } from "@testing-library/react";
import { SPLASH_FLAG_KEY, Splash, shouldShowSplash } from "./splash";

const splash = (c: HTMLElement) => c.querySelector<HTMLElement>(".splash");

beforeEach(() => {
  sessionStorage.clear();
  vi.useFakeTimers();
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("shouldShowSplash", () => {
  it.each([
    [null, true],
    ["0", true],
    ["1", false],
  ])("flag %j → %j", (flag, expected) => {
    if (flag !== null) sessionStorage.setItem(SPLASH_FLAG_KEY, flag);
    expect(shouldShowSplash()).toBe(expected);
  });

  it("shows the splash when storage cannot be read", () => {
    vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => {
      throw new Error("denied");
    });
    expect(shouldShowSplash()).toBe(true);
  });
});

describe("Splash", () => {
  it("fades at 1350 ms, then sets the flag and asks to be removed at 1800 ms", () => {
    const onDone = vi.fn();
    const { container } = render(<Splash onDone={onDone} />);
    expect(container.textContent).toContain("Veldrane");
    expect(container.textContent).toContain("DeepSeek Agents");

    act(() => vi.advanceTimersByTime(1349));
    expect(splash(container)?.classList.contains("is-leaving")).toBe(false);
    act(() => vi.advanceTimersByTime(1));
    expect(splash(container)?.classList.contains("is-leaving")).toBe(true);

    act(() => vi.advanceTimersByTime(449));
    expect(onDone).not.toHaveBeenCalled();
    expect(sessionStorage.getItem(SPLASH_FLAG_KEY)).toBeNull();
    act(() => vi.advanceTimersByTime(1));
    expect(onDone).toHaveBeenCalledTimes(1);
    expect(sessionStorage.getItem(SPLASH_FLAG_KEY)).toBe("1");
    // A reload of the page in the same session skips it.
    expect(shouldShowSplash()).toBe(false);
  });

  it.each([["Escape"], ["Enter"], [" "]])("%j dismisses it at once, and only once", (key) => {
    const onDone = vi.fn();
    render(<Splash onDone={onDone} />);
    fireEvent.keyDown(window, { key });
    expect(onDone).toHaveBeenCalledTimes(1);
    expect(sessionStorage.getItem(SPLASH_FLAG_KEY)).toBe("1");
    act(() => vi.advanceTimersByTime(5000));
    expect(onDone).toHaveBeenCalledTimes(1);
  });

  it("ignores other keys", () => {
    const onDone = vi.fn();
    render(<Splash onDone={onDone} />);
    fireEvent.keyDown(window, { key: "a" });
    expect(onDone).not.toHaveBeenCalled();
  });

  it("a click dismisses it", () => {
    const onDone = vi.fn();
    const { container } = render(<Splash onDone={onDone} />);
    fireEvent.click(splash(container)!);
    expect(onDone).toHaveBeenCalledTimes(1);
  });

  it("shows and finishes when storage fails altogether", () => {
    const fail = () => {
      throw new Error("denied");
    };
    vi.spyOn(Storage.prototype, "getItem").mockImplementation(fail);
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(fail);
    expect(shouldShowSplash()).toBe(true);
    const onDone = vi.fn();
    render(<Splash onDone={onDone} />);
    act(() => vi.advanceTimersByTime(1800));
    expect(onDone).toHaveBeenCalledTimes(1);
  });

  it("does nothing after it is gone", () => {
    const onDone = vi.fn();
    const { unmount } = render(<Splash onDone={onDone} />);
    unmount();
    act(() => vi.advanceTimersByTime(5000));
    fireEvent.keyDown(window, { key: "Enter" });
    expect(onDone).not.toHaveBeenCalled();
  });
});
