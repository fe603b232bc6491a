import { act, render } from "@testing-library/react";
import type { ComponentType } from "react";
import { describe, expect, it, vi } from "vitest";
import { lateView, lazyModule } from "./lazy-module";

describe("lazyModule", () => {
  it("loads once, on first need, and tells every subscriber when it arrives", async () => {
    const importer = vi.fn(async () => ({ name: "tex" }));
    const mod = lazyModule(importer);
    expect(importer).not.toHaveBeenCalled();
    const heard = vi.fn();
    const unsubscribe = mod.subscribe(heard);
    mod.want();
    mod.want();
    const value = await mod.load();
    expect(importer).toHaveBeenCalledTimes(1);
    expect(mod.current()).toBe(value);
    expect(heard).toHaveBeenCalledTimes(1);
    unsubscribe();
    mod.want();
    expect(importer).toHaveBeenCalledTimes(1);
  });

  it("tries again after a failed load", async () => {
    const importer = vi.fn().mockRejectedValueOnce(new Error("chunk missing")).mockResolvedValueOnce(42);
    const mod = lazyModule<number>(importer);
    await expect(mod.load()).rejects.toThrow("chunk missing");
    expect(mod.current()).toBeNull();
    expect(await mod.load()).toBe(42);
    expect(importer).toHaveBeenCalledTimes(2);
  });

  it("gives a late view that asks for its code when first shown and draws it once it is there", async () => {
    type Props = { name: string };
    let arrive!: (view: ComponentType<Props>) => void;
    const importer = vi.fn(() => new Promise<ComponentType<Props>>((resolve) => (arrive = resolve)));
    const View = lateView(lazyModule(importer));
    expect(importer).not.toHaveBeenCalled();
    const { container } = render(<View name="about" />);
    expect(importer).toHaveBeenCalledTimes(1);
    expect(container.innerHTML).toBe("");
    await act(async () => arrive(({ name }) => <b>{name}</b>));
    expect(container.innerHTML).toBe("<b>about</b>");
  });
});
