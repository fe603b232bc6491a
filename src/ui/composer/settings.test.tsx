import { act, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { setLang } from "../../i18n";
import { mountComposer } from "../../test-support/composer-harness";

beforeAll(() => setLang("en"));
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const menu = () => screen.queryByTestId("model-menu");

describe("the mode switch", () => {
  it.each([
    ["plan", "Mode: PLAN", false],
    ["review", "Mode: REVIEW", false], // the selected one applies again
    ["auto", "Mode: AUTO", false],
    ["yolo", "All operations will be auto-approved without asking", true],
  ])("%s saves the edit mode and confirms it", async (mode, toast, yolo) => {
    const user = userEvent.setup();
    const m = mountComposer();
    await user.click(within(screen.getByTestId("mode-switch")).getByRole("radio", { name: mode }));
    expect(m.sentOf("settings_save")).toEqual([{ tabId: "t1", cmd: "settings_save", editMode: mode }]);
    expect(m.rt().toast.current()).toMatchObject({ text: toast, yolo });
    expect(screen.getByTestId("mode-switch").getAttribute("data-mode")).toBe(mode);
  });

  it("the yolo confirmation stays 3 s, the others 1.6 s", () => {
    vi.useFakeTimers();
    const m = mountComposer();
    act(() => within(screen.getByTestId("mode-switch")).getByRole("radio", { name: "yolo" }).click());
    act(() => vi.advanceTimersByTime(2900));
    expect(m.rt().toast.current()?.yolo).toBe(true);
    act(() => vi.advanceTimersByTime(200));
    expect(m.rt().toast.current()).toBeNull();

    act(() => within(screen.getByTestId("mode-switch")).getByRole("radio", { name: "auto" }).click());
    act(() => vi.advanceTimersByTime(1500));
    expect(m.rt().toast.current()?.text).toBe("Mode: AUTO");
    act(() => vi.advanceTimersByTime(200));
    expect(m.rt().toast.current()).toBeNull();
  });
});

describe("the model and effort menu", () => {
  it("picks a known model or an effort, confirms it and closes", async () => {
    const user = userEvent.setup();
    const m = mountComposer();
    await user.click(screen.getByTestId("model-pill"));
    await user.click(screen.getByRole("menuitemradio", { name: "deepseek-v4-pro" }));
    expect(menu()).toBeNull();
    expect(m.sentOf("settings_save")).toEqual([{ tabId: "t1", cmd: "settings_save", model: "deepseek-v4-pro" }]);
    expect(m.rt().toast.current()?.text).toBe("Model → deepseek-v4-pro");
    expect(screen.getByTestId("model-pill").textContent).toContain("deepseek-v4-pro");

    await user.click(screen.getByTestId("model-pill"));
    await user.click(within(menu()!).getByText("max"));
    expect(menu()).toBeNull();
    expect(m.sentOf("settings_save").at(-1)).toEqual({ tabId: "t1", cmd: "settings_save", reasoningEffort: "max" });
    expect(m.rt().toast.current()?.text).toBe("Effort → max");
    expect(screen.getByTestId("model-pill-effort").textContent).toBe("max");
  });

  it("the custom field starts at the current model; confirm needs a different, non-blank id", async () => {
    const user = userEvent.setup();
    const m = mountComposer();
    await user.click(screen.getByTestId("model-pill"));
    const field = screen.getByTestId("model-custom") as HTMLInputElement;
    const confirm = screen.getByTestId("model-custom-confirm") as HTMLButtonElement;
    expect(field.value).toBe("deepseek-v4-flash");
    expect(confirm.disabled).toBe(true);
    await user.clear(field);
    await user.type(field, "   ");
    expect(confirm.disabled).toBe(true);
    await user.type(field, " my-model  {Enter}");
    expect(menu()).not.toBeNull(); // Enter in the field means nothing
    expect(m.sentOf("settings_save")).toEqual([]);
    await user.click(confirm);
    expect(m.sentOf("settings_save")).toEqual([{ tabId: "t1", cmd: "settings_save", model: "my-model" }]);
    expect(menu()).toBeNull();
  });

  it("opens on the current model; the arrows walk both lists, Escape closes back to the pill", async () => {
    const user = userEvent.setup();
    const m = mountComposer();
    await user.click(screen.getByTestId("model-pill"));
    const focused = () => document.activeElement?.querySelector(".model-menu__name")?.textContent;
    expect(focused()).toBe("deepseek-v4-flash");
    await user.keyboard("{ArrowDown}{ArrowDown}");
    // Past the custom field, into the efforts.
    expect(focused()).toBe("low");
    await user.keyboard("{ArrowUp}{ArrowUp}{ArrowUp}");
    expect(focused()).toBe("max");
    await user.keyboard("{Escape}");
    expect(menu()).toBeNull();
    expect(document.activeElement).toBe(screen.getByTestId("model-pill"));
    expect(m.sentOf("settings_save")).toEqual([]);
  });

  it("a press outside closes the menu, and it opens afresh", async () => {
    const user = userEvent.setup();
    mountComposer();
    await user.click(screen.getByTestId("model-pill"));
    await user.type(screen.getByTestId("model-custom"), "-edited");
    await user.click(screen.getByTestId("composer-input"));
    expect(menu()).toBeNull();
    await user.click(screen.getByTestId("model-pill"));
    expect((screen.getByTestId("model-custom") as HTMLInputElement).value).toBe("deepseek-v4-flash");
    await user.click(screen.getByTestId("model-pill"));
    expect(menu()).toBeNull();
  });
});
