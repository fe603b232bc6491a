import { renderHook } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { ComposerPlatform } from "./platform";
import { useWindowFileDrop } from "./use-window-file-drop";

const platformWith = (listenFileDrags: ComposerPlatform["listenFileDrags"]): ComposerPlatform => ({
  pickFile: async () => null,
  saveClipboardImage: async () => "",
  listenFileDrags,
});

afterEach(() => {
  vi.restoreAllMocks();
  delete document.body.dataset.dragOver;
});

describe("useWindowFileDrop", () => {
  it("logs a listener that cannot be installed; dropping then does nothing", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const onDrop = vi.fn();
    renderHook(() => useWindowFileDrop(true, platformWith(() => Promise.reject("no events")), onDrop));
    await vi.waitFor(() => expect(error).toHaveBeenCalledWith("drag-drop listen failed", "no events"));
    expect(onDrop).not.toHaveBeenCalled();
  });

  it("a listener that arrives after the tab stopped being active is removed at once", async () => {
    let answer!: (unlisten: () => void) => void;
    const unlisten = vi.fn();
    const platform = platformWith(() => new Promise((resolve) => (answer = resolve)));
    const { rerender } = renderHook(({ active }) => useWindowFileDrop(active, platform, () => {}), {
      initialProps: { active: true },
    });
    rerender({ active: false });
    answer(unlisten);
    await vi.waitFor(() => expect(unlisten).toHaveBeenCalledTimes(1));
  });

  it("a tab that stops listening mid-drag takes the veil away", async () => {
    let handlers!: Parameters<ComposerPlatform["listenFileDrags"]>[0];
    const platform = platformWith(async (h) => {
      handlers = h;
      return () => {};
    });
    const { rerender } = renderHook(({ active }) => useWindowFileDrop(active, platform, () => {}), {
      initialProps: { active: true },
    });
    await vi.waitFor(() => expect(handlers).toBeDefined());
    handlers.enter();
    expect(document.body.dataset.dragOver).toBe("1");
    rerender({ active: false });
    expect(document.body.dataset.dragOver).toBeUndefined();
  });
});
