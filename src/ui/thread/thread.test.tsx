import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, fireEvent, render, screen, within } from "@testing-library/react";
import type { ComponentProps } from "react";
import type { AssistantSegment, ChatMessage, State } from "../../state";
import { assistant, prompt, settings, stateWith, tool, user } from "../../test-support/state-fixtures";
import { showsTurnDivider, Thread, WINDOW_MIN_ITEMS, type ThreadOps } from "./thread";

// Counts the segment views drawn, to see which answers are redrawn.
const drawn: AssistantSegment[] = [];
vi.mock("../cards/cards", async (importOriginal) => {
  const original = await importOriginal<typeof import("../cards/cards")>();
  const Counted = (props: ComponentProps<typeof original.SegmentView>) => {
    drawn.push(props.segment);
    return <original.SegmentView {...props} />;
  };
  return { ...original, SegmentView: Counted };
});

function makeOps(): ThreadOps & Record<string, ReturnType<typeof vi.fn>> {
  return {
    send: vi.fn(),
    editMessage: vi.fn(),
    dismissError: vi.fn(),
    dismissPlan: vi.fn(),
    answerConfirm: vi.fn(),
    answerPathAccess: vi.fn(),
    answerChoice: vi.fn(),
    answerPlan: vi.fn(),
    answerCheckpoint: vi.fn(),
    answerRevision: vi.fn(),
    retryInterrupted: vi.fn(),
    closeFind: vi.fn(),
  };
}

let ops: ReturnType<typeof makeOps>;

const kindOrNull = (k: string) => document.querySelector<HTMLElement>(`[data-testid="message"][data-kind="${k}"]`);
const kind = (k: string) => kindOrNull(k)!;
let writeText: ReturnType<typeof vi.fn>;

function renderThread(patch: Partial<State> = {}, extra: Partial<ComponentProps<typeof Thread>> = {}) {
  const state = stateWith({ ready: true, ...patch });
  const props = { state, active: true, workspaceDir: "/home/me/proj", slashCommands: [], ops, ...extra };
  const view = render(<Thread {...props} />);
  // Like the reducer, later states keep every part they do not change.
  return { ...view, rerenderState: (next: Partial<State>) => view.rerender(<Thread {...props} state={{ ...state, ...next }} />) };
}

beforeEach(() => {
  ops = makeOps();
  writeText = vi.fn().mockResolvedValue(undefined);
  Object.defineProperty(navigator, "clipboard", { configurable: true, value: { writeText } });
  drawn.length = 0;
});

afterEach(() => vi.useRealTimers());

describe("turn dividers", () => {
  const a = assistant(1, [{ kind: "text", text: "hi" }], false);
  const err: ChatMessage = { kind: "error", id: "e1", message: "x" };
  const status: ChatMessage = { kind: "status", text: "s" };

  it.each<[string, ChatMessage[], number, boolean]>([
    ["the first user item", [user(1)], 0, true],
    ["a user item after a user item", [user(1), user(2)], 1, true],
    ["a user item after an answer", [user(1), a, user(2)], 2, false],
    ["a user item after an error", [user(1), err, user(2)], 2, false],
    ["a user item after a notice", [user(1), status, user(2)], 2, false],
  ])("%s", (_name, messages, index, shown) => {
    expect(showsTurnDivider(messages, index)).toBe(shown);
  });

  it("are drawn as 'turn n' above the bubble", () => {
    renderThread({ messages: [user(1), a, user(2), user(3)] });
    expect(screen.getAllByTestId("turn-divider").map((d) => d.textContent)).toEqual(["turn 1", "turn 3"]);
  });
});

describe("items", () => {
  it("hides system notices only while the setting is off", () => {
    const messages: ChatMessage[] = [{ kind: "warning", id: "w-1", text: "Rate limit reached", severity: "high" }];
    const { rerenderState } = renderThread({ messages });
    expect(kind("warning").textContent).toBe("Rate limit reached");
    rerenderState({ messages, settings: settings({ showSystemEvents: false }) });
    expect(kindOrNull("warning")).toBeNull();
    rerenderState({ messages, settings: settings({ showSystemEvents: true }) });
    expect(kind("warning")).toBeTruthy();
  });

  it.each([
    [true, "Warning"],
    [false, "Error"],
    [undefined, "Error"],
  ])("an error with recoverable=%s is titled %s and dismissable", (recoverable, title) => {
    renderThread({ messages: [{ kind: "error", id: "err-1", message: "broke", recoverable }] });
    expect(screen.getByRole("alert").querySelector(".error-title")?.textContent).toBe(title);
    fireEvent.click(screen.getByRole("button", { name: "Dismiss" }));
    expect(ops.dismissError).toHaveBeenCalledExactlyOnceWith("err-1");
  });

  it("shows a side-question answer as a status block with its lines", () => {
    renderThread({ messages: [{ kind: "status", text: "≫ btw\nthe answer" }] });
    expect(kind("status").textContent).toBe("≫ btw\nthe answer");
  });

  it("shows the user's text as typed, never as Markdown or markup", () => {
    renderThread({ messages: [user(1, "**not bold** <b>x</b>")] });
    const bubble = kind("user");
    expect(bubble.querySelector("strong, b")).toBeNull();
    expect(bubble.querySelector(".user-text")?.textContent).toBe("**not bold** <b>x</b>");
  });

  it("says it is connecting until the tab is ready", () => {
    const { rerenderState } = renderThread({ ready: false });
    expect(screen.getByText("Connecting to veldrane core…")).toBeTruthy();
    rerenderState({ ready: true });
    expect(screen.queryByText("Connecting to veldrane core…")).toBeNull();
  });
});

describe("copy and edit", () => {
  it.each<[string, boolean, AssistantSegment[]]>([
    ["reasoning and a tool only", false, [{ kind: "reasoning", text: "r" }, tool("c1", "read_file", { result: "x", ok: true })]],
    ["text", true, [{ kind: "text", text: "answer" }]],
  ])("an answer with %s has a copy button: %s", (_name, shown, segments) => {
    renderThread({ messages: [user(1), assistant(1, segments, false)] });
    expect(screen.queryByRole("button", { name: "Copy this response" }) !== null).toBe(shown);
  });

  it("copies the answer's text segments joined by a blank line and says so for 1200 ms", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    const segments: AssistantSegment[] = [{ kind: "text", text: "one" }, tool("c1"), { kind: "text", text: "two" }];
    renderThread({ messages: [user(1), assistant(1, segments, false)] });
    const button = screen.getByRole("button", { name: "Copy this response" });
    await act(async () => fireEvent.click(button));
    expect(writeText).toHaveBeenCalledExactlyOnceWith("one\n\ntwo");
    expect(button.textContent).toBe("copied");
    act(() => vi.advanceTimersByTime(1199));
    expect(button.textContent).toBe("copied");
    act(() => vi.advanceTimersByTime(1));
    expect(button.textContent).toBe("");
  });

  it("a failed clipboard write shows nothing", async () => {
    writeText.mockRejectedValue(new Error("denied"));
    renderThread({ messages: [user(1, "hello")] });
    const button = screen.getByRole("button", { name: "Copy this message" });
    await act(async () => fireEvent.click(button));
    expect(writeText).toHaveBeenCalledExactlyOnceWith("hello");
    expect(button.textContent).toBe("");
  });

  it("edit puts the message into the composer without sending", () => {
    renderThread({ messages: [user(1, "fix the build")] });
    fireEvent.click(screen.getByRole("button", { name: "Edit this message and re-send" }));
    expect(ops.editMessage).toHaveBeenCalledExactlyOnceWith("fix the build");
    expect(ops.send).not.toHaveBeenCalled();
  });
});

describe("empty state", () => {
  it("names the workspace, or asks for one", () => {
    const { unmount } = renderThread({}, { workspaceDir: "C:\\work\\proj" });
    expect(screen.getByTestId("empty-state").querySelector(".empty-workspace")?.textContent).toBe("Current workspace: proj");
    unmount();
    renderThread({}, { workspaceDir: undefined });
    expect(screen.getByText("Select a workspace from the top bar first")).toBeTruthy();
  });

  it.each([
    "Review my latest commit changes",
    "Fix all TypeScript errors in the current file",
    "Translate README to Chinese/English",
    "Generate a CHANGELOG for this repo",
  ])("%s is sent as given", (text) => {
    const help = vi.fn();
    renderThread({}, { slashCommands: [{ cmd: "/help", run: help }] });
    fireEvent.click(screen.getByRole("button", { name: text }));
    expect(ops.send).toHaveBeenCalledExactlyOnceWith(text);
    expect(help).not.toHaveBeenCalled();
  });

  it("/help runs the help command and sends nothing", () => {
    const help = vi.fn();
    const other = vi.fn();
    renderThread({}, { slashCommands: [{ cmd: "/new", run: other }, { cmd: "/help", run: help }] });
    fireEvent.click(screen.getByRole("button", { name: "/help" }));
    expect(help).toHaveBeenCalledOnce();
    expect(other).not.toHaveBeenCalled();
    expect(ops.send).not.toHaveBeenCalled();
  });

  it("goes away once there are items", () => {
    renderThread({ messages: [user(1)] });
    expect(screen.queryByTestId("empty-state")).toBeNull();
  });
});

describe("composition", () => {
  it("stacks approval cards after the last item, grouped by kind in a fixed order", () => {
    renderThread({
      messages: [user(1), assistant(1, [{ kind: "text", text: "working" }])],
      pendingChoices: [{ id: 1, question: "Which?", options: [], allowCustom: false }],
      pendingConfirms: [{ id: 2, kind: "run_command", command: "ls", prompt }],
      pendingPathAccess: [{ id: 3, path: "/etc", intent: "read", toolName: "read_file", sandboxRoot: "/w", allowPrefix: "", prompt }],
      pendingRevisions: [{ id: 4, reason: "r", remainingSteps: [] }],
      pendingCheckpoints: [{ id: 5, stepId: "s", result: "r", completed: 1, total: 2 }],
      pendingPlans: [{ id: 6, plan: "p" }, { id: 7, plan: "q" }],
    });
    const column = document.querySelector(".thread-column")!;
    const order = Array.from(column.children, (el) => el.getAttribute("aria-label") ?? el.className.split(" ")[1]);
    expect(order).toEqual([
      "user-item",
      "assistant-item",
      "plan confirmation",
      "plan confirmation",
      "plan checkpoint",
      "plan revision",
      "shell confirmation",
      "path access",
      "user choice",
    ]);
  });

  it("puts the running plan's banner and task card on top", () => {
    renderThread({
      messages: [user(1)],
      activePlan: { plan: "p", steps: [], completedStepIds: [], stepResults: {} },
    });
    const first = Array.from(document.querySelector(".thread-column")!.children).slice(0, 2);
    expect(first.map((el) => el.getAttribute("data-testid"))).toEqual(["plan-banner", "task-card"]);
  });

  it("answers a shell confirmation from its inline row as from its card", () => {
    const confirm = { id: 2, kind: "run_command" as const, command: "ls -la", prompt };
    renderThread({
      messages: [user(1), assistant(1, [tool("c1", "run_command", { args: '{"command":"ls -la"}' })])],
      pendingConfirms: [confirm],
    });
    fireEvent.click(within(screen.getByTestId("shell-approval")).getByRole("button", { name: "Run" }));
    expect(ops.answerConfirm).toHaveBeenLastCalledWith(2, { type: "run_once" });
    fireEvent.click(screen.getByRole("button", { name: "Always allow \"\"" }));
    expect(ops.answerConfirm).toHaveBeenLastCalledWith(2, { type: "always_allow", prefix: "" });
  });
});

describe("streaming", () => {
  it("redraws only the answer that grows", () => {
    const earlier = assistant(1, [{ kind: "text", text: "first answer" }], false);
    const streaming = (text: string) => assistant(2, [{ kind: "text", text }]);
    const base = [user(1), earlier, user(2)];
    const { rerenderState } = renderThread({ messages: [...base, streaming("a")], busy: true });
    drawn.length = 0;
    for (const text of ["ab", "abc", "abcd"]) rerenderState({ messages: [...base, streaming(text)], busy: true });
    expect(drawn.map((s) => (s.kind === "text" ? s.text : s.kind))).toEqual(["ab", "abc", "abcd"]);
  });
});

// Drawing a few hundred items in happy-dom takes seconds on a loaded machine.
describe("a long conversation", { timeout: 30_000 }, () => {
  const conversation = (turns: number): ChatMessage[] =>
    Array.from({ length: turns }, (_, i) => [user(i + 1), assistant(i + 1, [{ kind: "text", text: `answer ${i + 1}` }], false)]).flat();

  it("is drawn a window at a time, from the end, with room left for the rest", () => {
    renderThread({ messages: conversation(120) });
    const list = screen.getByTestId("thread-window");
    expect(document.querySelectorAll('[data-testid="message"]').length).toBeLessThan(100);
    // It opens at the end, where the view goes: the newest answer drawn, room left above.
    expect(parseFloat(list.style.paddingTop)).toBeGreaterThan(5_000);
    expect(list.style.paddingBottom).toBe("0px");
    expect(screen.getByText("answer 120")).toBeTruthy();
    // The jump bar, drawn a window at a time too, keeps room for every turn (20 px apart).
    const dashes = screen.getByTestId("jump-bar").firstElementChild as HTMLElement;
    const drawnDashes = within(dashes).getAllByRole("button").length;
    expect(drawnDashes).toBeLessThan(60);
    expect(parseFloat(dashes.style.paddingTop) + parseFloat(dashes.style.paddingBottom)).toBe(8 + (120 - drawnDashes) * 20);
  });

  it("a jump to a turn not drawn draws it", async () => {
    renderThread({ messages: conversation(120) });
    expect(document.querySelector('[data-turn="100"]')).toBeNull();
    // The jump bar's list scrolled to that turn's dash draws it.
    const dashes = screen.getByTestId("jump-bar").firstElementChild as HTMLElement;
    await act(async () => {
      dashes.scrollTop = 99 * 20;
      fireEvent.scroll(dashes);
      await new Promise((resolve) => setTimeout(resolve, 50));
    });
    fireEvent.click(within(dashes).getByRole("button", { name: "q100" }));
    expect(document.querySelector('[data-turn="100"]')).not.toBeNull();
  });

  it("a short one is drawn whole, without a window", () => {
    renderThread({ messages: conversation(WINDOW_MIN_ITEMS / 2 - 1) });
    expect(screen.queryByTestId("thread-window")).toBeNull();
    expect(document.querySelectorAll('[data-testid="message"]')).toHaveLength(WINDOW_MIN_ITEMS - 2);
  });
});


describe("a long answer", { timeout: 30_000 }, () => {
  // 300 paragraphs, about 40 KB: five pages of 64 blocks.
  const long = Array.from({ length: 300 }, (_, i) => `Paragraph ${i + 1} of the long answer. ${"Words to make it long. ".repeat(5)}`).join("\n\n");

  it("is drawn a window of pages at a time, from its end, with room left for the rest", () => {
    renderThread({ messages: [user(1), assistant(1, [{ kind: "text", text: long }], false)] });
    const md = kind("assistant").querySelector<HTMLElement>(".md[data-windowed]")!;
    expect(md).not.toBeNull();
    expect(md.querySelectorAll(".md-page").length).toBeLessThan(5);
    expect(within(md).getByText(/Paragraph 300 of the long answer/)).toBeTruthy();
    expect(within(md).queryByText(/Paragraph 1 of the long answer/)).toBeNull();
    expect(parseFloat(md.style.paddingTop)).toBeGreaterThan(1_000);
  });

  it("a short one is drawn whole, as before", () => {
    renderThread({ messages: [user(1), assistant(1, [{ kind: "text", text: "Short.\n\nAnswer." }], false)] });
    const md = kind("assistant").querySelector<HTMLElement>(".md")!;
    expect(md.hasAttribute("data-windowed")).toBe(false);
    expect(md.querySelector(".md-page")).toBeNull();
  });
});

describe("the find bar", { timeout: 30_000 }, () => {
  const conversation = (turns: number): ChatMessage[] =>
    Array.from({ length: turns }, (_, i) => [user(i + 1, `question ${i + 1}`), assistant(i + 1, [{ kind: "text", text: `Answer ${i + 1}.` }], false)]).flat();
  const frames = () => act(() => new Promise((resolve) => setTimeout(resolve, 120)));
  const field = () => screen.getByRole("textbox", { name: "Find in conversation" });
  const count = () => screen.getByTestId("find-count").textContent;

  it("counts matches over the whole conversation and steps through them, wrapping", async () => {
    renderThread({ messages: conversation(3) }, { find: { open: true, focusRequest: 1 } });
    expect(screen.getByRole("search")).toBeTruthy();
    fireEvent.change(field(), { target: { value: "ANSWER" } });
    await frames();
    expect(count()).toBe("1 of 3");
    fireEvent.keyDown(field(), { key: "Enter" });
    expect(count()).toBe("2 of 3");
    fireEvent.keyDown(field(), { key: "Enter", shiftKey: true });
    fireEvent.keyDown(field(), { key: "Enter", shiftKey: true });
    expect(count()).toBe("3 of 3");
    fireEvent.change(field(), { target: { value: "nowhere" } });
    await frames();
    expect(count()).toBe("No results");
  });

  it("reaches a match in a turn the window left out", async () => {
    renderThread({ messages: conversation(120) }, { find: { open: true, focusRequest: 1 } });
    expect(document.querySelector('[data-turn="3"]')).toBeNull();
    // From the view at the end there is no match further on: the first one, in turn 3, is drawn and shown.
    fireEvent.change(field(), { target: { value: "question 3" } });
    expect(document.querySelector('[data-turn="3"]')).not.toBeNull();
    // "question 3" and "question 30" … "question 39".
    expect(count()).toBe("1 of 11");
  });

  it("Escape closes it", () => {
    renderThread({ messages: conversation(1) }, { find: { open: true, focusRequest: 1 } });
    fireEvent.keyDown(field(), { key: "Escape" });
    expect(ops.closeFind).toHaveBeenCalledTimes(1);
  });
});
