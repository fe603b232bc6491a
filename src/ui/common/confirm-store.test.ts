import { describe, expect, it, vi } from "vitest";
import { createConfirmStore } from "./confirm-store";

const question = { title: "Open?", message: "/etc/passwd", confirmLabel: "Open", cancelLabel: "Cancel" };

describe("createConfirmStore", () => {
  it("answers the question showing, once, and hides it", async () => {
    const store = createConfirmStore();
    const listener = vi.fn();
    store.subscribe(listener);
    const asked = store.ask(question);
    expect(store.current()).toMatchObject(question);
    store.answer(true);
    store.answer(false);
    await expect(asked).resolves.toBe(true);
    expect(store.current()).toBeNull();
    expect(listener).toHaveBeenCalledTimes(2);
  });

  it("a new question replaces the one showing, which is answered no", async () => {
    const store = createConfirmStore();
    const first = store.ask(question);
    const firstId = store.current()!.id;
    const second = store.ask({ ...question, message: "/other" });
    expect(store.current()!.id).not.toBe(firstId);
    await expect(first).resolves.toBe(false);
    store.answer(true);
    await expect(second).resolves.toBe(true);
  });
});
