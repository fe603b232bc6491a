import { act, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { setLang, t } from "../../i18n";
import { createToastStore, flashToast, Toast, ToastHost, windowToast } from "./toast";

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
  act(() => vi.runAllTimers());
  vi.useRealTimers();
  setLang("en");
});

describe("toast timing", () => {
  it.each([
    ["the default", undefined, 1600],
    ["a completion toast", 2400, 2400],
    ["the YOLO warning", 3000, 3000],
  ])("shows %s for its whole time and no longer", (_case, duration, visibleMs) => {
    const store = createToastStore();
    store.show("hello", false, duration);
    vi.advanceTimersByTime(visibleMs - 1);
    expect(store.current()?.text).toBe("hello");
    vi.advanceTimersByTime(1);
    expect(store.current()).toBeNull();
  });

  it("lets an older timer hide a newer toast: two toasts 1 s apart, the second lasts 0.6 s", () => {
    const store = createToastStore();
    store.show("first");
    vi.advanceTimersByTime(1000);
    store.show("second");
    expect(store.current()?.text).toBe("second");
    vi.advanceTimersByTime(599);
    expect(store.current()?.text).toBe("second");
    vi.advanceTimersByTime(1);
    expect(store.current()).toBeNull();
    // The second toast's own timer finds nothing left to hide.
    const listener = vi.fn();
    store.subscribe(listener);
    vi.advanceTimersByTime(1000);
    expect(listener).not.toHaveBeenCalled();
  });

  it("replaces the message on screen and gives each show its own identity", () => {
    const store = createToastStore();
    store.show("same");
    const first = store.current();
    store.show("same", true);
    expect(store.current()).toMatchObject({ text: "same", yolo: true });
    expect(store.current()!.id).not.toBe(first!.id);
  });

  it("keeps each tab's toast to itself and cancels timers of a disposed store", () => {
    const a = createToastStore();
    const b = createToastStore();
    a.show("a");
    b.show("b");
    expect([a.current()?.text, b.current()?.text]).toEqual(["a", "b"]);
    const listener = vi.fn();
    a.subscribe(listener);
    a.dispose();
    vi.advanceTimersByTime(5000);
    expect(listener).not.toHaveBeenCalled();
    expect(b.current()).toBeNull();
  });
});

describe("Toast view", () => {
  it("draws the message and hides it when its time is up", () => {
    const store = createToastStore();
    render(<Toast store={store} />);
    expect(screen.queryByRole("status")).toBeNull();
    act(() => store.show("Copied"));
    expect(screen.getByRole("status").textContent).toBe("Copied");
    act(() => vi.advanceTimersByTime(1600));
    expect(screen.queryByRole("status")).toBeNull();
  });

  it("puts the YOLO badge before the text in the YOLO style", () => {
    render(<ToastHost />);
    act(() => flashToast(t("app.yolo.toast"), true, 3000));
    const toast = screen.getByRole("status");
    expect(toast.dataset.yolo).toBe("1");
    expect(toast.firstElementChild?.textContent).toBe("YOLO");
    expect(toast.textContent).toBe("YOLOAll operations will be auto-approved without asking");
  });

  it("keeps the text a toast was created with across a language switch", () => {
    render(<ToastHost />);
    act(() => flashToast(t("app.toast.copied")));
    act(() => setLang("de"));
    expect(screen.getByRole("status").textContent).toBe("Copied");
    expect(t("app.toast.copied")).toBe("Kopiert");
    expect(windowToast.current()?.yolo).toBe(false);
  });
});
