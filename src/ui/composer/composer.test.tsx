import { act, fireEvent, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { setLang } from "../../i18n";
import { mountComposer } from "../../test-support/composer-harness";

beforeAll(() => setLang("en"));
beforeEach(() => {
  vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(() => vi.restoreAllMocks());

const texts = (m: ReturnType<typeof mountComposer>) => m.sentOf("user_input").map((c) => c.text);

describe("sending", () => {
  it("Enter sends the trimmed draft and clears it; Shift+Enter adds a line", async () => {
    const user = userEvent.setup();
    const m = mountComposer();
    await user.type(m.input(), "  hello{Shift>}{Enter}{/Shift}there  ");
    expect(m.input().value).toBe("  hello\nthere  ");
    expect(texts(m)).toEqual([]);
    await user.keyboard("{Enter}");
    expect(texts(m)).toEqual(["hello\nthere"]);
    expect(m.input().value).toBe("");
  });

  it("the send button sends like Enter and is disabled for a blank draft or a tab that is not ready", async () => {
    const user = userEvent.setup();
    const m = mountComposer();
    const send = screen.getByTestId("composer-send");
    expect((send as HTMLButtonElement).disabled).toBe(true);
    await user.type(m.input(), "   ");
    expect((send as HTMLButtonElement).disabled).toBe(true);
    await user.type(m.input(), "go");
    await user.click(send);
    expect(texts(m)).toEqual(["go"]);
  });

  it("a tab that is not ready disables typing and sends nothing", () => {
    const m = mountComposer({ ready: false });
    expect(m.input().disabled).toBe(true);
    act(() => m.rt().ops.setDraft("early"));
    fireEvent.keyDown(m.input(), { key: "Enter" });
    expect(texts(m)).toEqual([]);
    expect(m.input().value).toBe("early");
  });

  it("while the agent restarts typing goes on, and Enter queues the text for the next agent", async () => {
    const user = userEvent.setup();
    const m = mountComposer();
    m.deliver({ t: "rpc_exit", code: 137 });
    expect(m.input().disabled).toBe(false);
    await user.type(m.input(), "later{Enter}");
    expect(m.sentOf("user_input")).toEqual([]);
    expect(m.rt().state.queuedSends).toEqual(["later"]);
    m.emit({ type: "$ready" });
    expect(m.sentOf("user_input").map((c) => c.text)).toEqual(["later"]);
  });

  it("an input method that confirms with Enter sends nothing, not even just after it ends", () => {
    const m = mountComposer();
    let now = 1000;
    vi.spyOn(performance, "now").mockImplementation(() => now);
    const input = m.input();
    fireEvent.compositionStart(input);
    fireEvent.change(input, { target: { value: "nihao" } });
    fireEvent.keyDown(input, { key: "Enter", isComposing: true });
    fireEvent.compositionEnd(input);
    now += 20; // the confirming key arrives right after the composition ended
    fireEvent.keyDown(input, { key: "Enter" });
    expect(texts(m)).toEqual([]);
    expect(input.value).toBe("nihao");

    now += 100;
    fireEvent.keyDown(input, { key: "Enter" });
    expect(texts(m)).toEqual(["nihao"]);
  });
});

describe("while the agent works", () => {
  async function busyTab() {
    const user = userEvent.setup();
    const m = mountComposer();
    await user.type(m.input(), "first{Enter}");
    expect(m.rt().state.busy).toBe(true);
    return { user, m };
  }

  it("Enter queues the trimmed text, clears the draft and shows it in the queued row", async () => {
    const { user, m } = await busyTab();
    await user.type(m.input(), "  second  {Enter}");
    expect(m.input().value).toBe("");
    expect(m.rt().state.queuedSends).toEqual(["second"]);
    const row = screen.getByTestId("composer-queue");
    expect(row.textContent).toContain("queued 1");
    expect(within(row).getAllByTestId("queued-send").map((c) => c.textContent)).toEqual(["second"]);
    expect(within(row).getByTestId("queued-send").getAttribute("title")).toBe("second");
    expect(texts(m)).toEqual(["first"]);
  });

  it("a blank draft queues nothing", async () => {
    const { user, m } = await busyTab();
    await user.type(m.input(), "   {Enter}");
    expect(m.rt().state.queuedSends).toEqual([]);
    expect(screen.queryByTestId("composer-queue")).toBeNull();
  });

  it("the cross removes that one queued message, and the rest leave after the turn", async () => {
    const { user, m } = await busyTab();
    for (const text of ["a", "b", "c"]) await user.type(m.input(), `${text}{Enter}`);
    expect(screen.getByTestId("composer-queue").textContent).toContain("queued 3");
    const chips = screen.getAllByTestId("queued-send");
    await user.click(within(chips[1]).getByRole("button"));
    expect(screen.getAllByTestId("queued-send").map((c) => c.textContent)).toEqual(["a", "c"]);
    m.emit({ type: "$turn_complete" });
    expect(texts(m)).toEqual(["first", "a"]);
    expect(screen.getAllByTestId("queued-send").map((c) => c.textContent)).toEqual(["c"]);
  });

  it("shows the stop button in place of send, and the busy status with its label", async () => {
    const { user, m } = await busyTab();
    expect(screen.queryByTestId("composer-send")).toBeNull();
    expect(screen.getByTestId("composer-busy").textContent).toMatch(/Reasoning\s*\d+\.\ds/);
    expect(screen.getByTestId("composer-hints").textContent).toContain("queue");
    await user.click(screen.getByTestId("composer-stop"));
    expect(m.sentOf("abort")).toHaveLength(1);
    // The interrupted request comes back into the empty draft.
    expect(m.input().value).toBe("first");
  });
});

describe("history", () => {
  async function withHistory() {
    const user = userEvent.setup();
    const m = mountComposer();
    for (const text of ["one", "two"]) {
      await user.type(m.input(), `${text}{Enter}`);
      m.emit({ type: "$turn_complete" });
    }
    return { user, m };
  }
  const caretAt = (input: HTMLTextAreaElement, at: number) => input.setSelectionRange(at, at);

  it("the up arrow at the start steps back, the down arrow at the end steps forward to the typed draft", async () => {
    const { m } = await withHistory();
    const input = m.input();
    fireEvent.change(input, { target: { value: "draft" } });
    caretAt(input, 0);
    fireEvent.keyDown(input, { key: "ArrowUp" });
    expect(input.value).toBe("two");
    caretAt(input, 0);
    fireEvent.keyDown(input, { key: "ArrowUp" });
    expect(input.value).toBe("one");
    caretAt(input, 0);
    fireEvent.keyDown(input, { key: "ArrowUp" });
    expect(input.value).toBe("one");
    caretAt(input, 3);
    fireEvent.keyDown(input, { key: "ArrowDown" });
    expect(input.value).toBe("two");
    caretAt(input, 3);
    fireEvent.keyDown(input, { key: "ArrowDown" });
    expect(input.value).toBe("draft");
  });

  it("with the caret inside the text the arrows move the caret, not the history", async () => {
    const { m } = await withHistory();
    const input = m.input();
    fireEvent.change(input, { target: { value: "abc\ndef" } });
    caretAt(input, 5);
    const notPrevented = fireEvent.keyDown(input, { key: "ArrowUp" });
    expect(notPrevented).toBe(true);
    expect(input.value).toBe("abc\ndef");
  });

  it("with no history the arrows at the edges do nothing", () => {
    const m = mountComposer();
    const input = m.input();
    fireEvent.change(input, { target: { value: "x" } });
    caretAt(input, 0);
    expect(fireEvent.keyDown(input, { key: "ArrowUp" })).toBe(false);
    expect(input.value).toBe("x");
  });

  it("queued texts are not recorded", async () => {
    const user = userEvent.setup();
    const m = mountComposer();
    await user.type(m.input(), "sent{Enter}queued{Enter}");
    caretAt(m.input(), 0);
    fireEvent.keyDown(m.input(), { key: "ArrowUp" });
    expect(m.input().value).toBe("sent");
  });
});

describe("chips", () => {
  it("removing a chip leaves the draft alone; sending clears the chips", async () => {
    const user = userEvent.setup();
    const m = mountComposer();
    m.platform.pickFile.mockResolvedValueOnce("/w/app/src/a.ts").mockResolvedValueOnce("/w/app/b.ts");
    await user.click(screen.getByTestId("composer-attach-file"));
    await user.click(screen.getByTestId("composer-attach-file"));
    expect(m.input().value).toBe("@src/a.ts @b.ts ");
    const chips = screen.getByTestId("composer-chips");
    expect(chips.textContent).toContain("src/a.ts");
    await user.click(within(chips).getAllByRole("button")[0]);
    expect(screen.getByTestId("composer-chips").textContent).not.toContain("src/a.ts");
    expect(m.input().value).toBe("@src/a.ts @b.ts ");
    await user.click(screen.getByTestId("composer-send"));
    expect(screen.queryByTestId("composer-chips")).toBeNull();
  });
});
