import { describe, expect, it, vi } from "vitest";
import { fireEvent, render, screen, within } from "@testing-library/react";
import { COMPACTION_SUMMARY_MARKER } from "../../protocol";
import type { AssistantSegment, PendingConfirm, ToolSegment } from "../../state";
import { countFileStats } from "../../state";
import { prompt, tool } from "../../test-support/state-fixtures";
import { SegmentView } from "./cards";
import { diffStatsHeadline, DiffStats } from "./diff-stats";
import { outputLineTone } from "./shell";

const noAnswer = () => {};

function renderSegment(segment: AssistantSegment, extra: { streaming?: boolean; pendingConfirms?: PendingConfirm[]; onAnswerConfirm?: () => void } = {}) {
  return render(
    <SegmentView
      segment={segment}
      streaming={extra.streaming ?? false}
      pendingConfirms={extra.pendingConfirms}
      onAnswerConfirm={extra.onAnswerConfirm ?? noAnswer}
    />,
  );
}

/** The kind label of every card frame drawn. */
function cardKinds(container: HTMLElement): string[] {
  return Array.from(container.querySelectorAll(".toolcard-kind"), (el) => el.textContent ?? "");
}

const EDIT_RESULT = ["edited src/a.ts (1 replacement)", "@@ -3,2 +3,3 @@", " keep", "-old", "+new one", "+new two"].join("\n");

describe("which card shows a segment", () => {
  it.each<[string, AssistantSegment, string[], string | null]>([
    ["blank text shows nothing", { kind: "text", text: "  \n " }, [], null],
    ["text is Markdown", { kind: "text", text: "**hi**" }, [], "hi"],
    ["a compaction summary", { kind: "text", text: `${COMPACTION_SUMMARY_MARKER}older turns` }, ["compaction"], null],
    ["reasoning", { kind: "reasoning", text: "hmm" }, ["reasoning"], null],
    ["run_command", tool("c1", "run_command", { args: '{"command":"ls"}' }), ["shell"], null],
    ["run_background", tool("c1", "run_background", { args: '{"command":"sleep 9"}' }), ["shell"], null],
    ["edit_file with a diff", tool("c1", "edit_file", { result: EDIT_RESULT, ok: true }), ["edit"], null],
    ["edit_file still running", tool("c1", "edit_file"), ["tool"], null],
    ["edit_file whose result holds no diff", tool("c1", "edit_file", { result: "nothing changed", ok: true }), ["tool"], null],
    ["any other tool", tool("c1", "read_file", { result: "x", ok: true }), ["tool"], null],
  ])("%s", (_name, segment, kinds, text) => {
    const { container } = renderSegment(segment);
    expect(cardKinds(container)).toEqual(kinds);
    if (text) expect(container.querySelector(".md strong")?.textContent).toBe(text);
    if (kinds.length === 0 && !text) expect(container.innerHTML).toBe("");
  });

  it("gives one diff card per file section", () => {
    const result = ["multi_edit: 2 files", "# src/a.ts", "@@ -1,1 +1,1 @@", "-a", "+b", "# src/b.ts", "@@ -1,1 +1,2 @@", " c", "+d"].join("\n");
    renderSegment(tool("c1", "multi_edit", { result, ok: true }));
    expect(Array.from(document.querySelectorAll(".toolcard-name"), (n) => n.textContent)).toEqual(["src/a.ts", "src/b.ts"]);
  });
});

describe("shell card", () => {
  const confirm: PendingConfirm = { id: 7, kind: "run_command", command: "npm run build", prompt };
  const running = tool("c1", "run_command", { args: '{"command":"npm run build"}' });

  it.each([
    ["Run", { type: "run_once" }],
    ["Reject", { type: "deny" }],
    ["Always allow", { type: "always_allow", prefix: "npm run" }],
  ])("%s answers the matching confirmation with %j", (label, response) => {
    const answer = vi.fn();
    renderSegment(running, { pendingConfirms: [confirm], onAnswerConfirm: answer });
    expect(screen.getByRole("img", { name: "Waiting approval" })).toBeTruthy();
    fireEvent.click(within(screen.getByTestId("shell-approval")).getByRole("button", { name: label }));
    expect(answer).toHaveBeenCalledExactlyOnceWith(7, response);
  });

  it("turns to running when the confirmation is answered elsewhere, keeping its open state", () => {
    const { rerender } = renderSegment(running, { pendingConfirms: [confirm] });
    fireEvent.click(screen.getByRole("button", { name: /shell/ }));
    rerender(<SegmentView segment={running} streaming={false} pendingConfirms={[]} onAnswerConfirm={noAnswer} />);
    expect(screen.queryByTestId("shell-approval")).toBeNull();
    expect(screen.getByRole("img", { name: "Running" })).toBeTruthy();
    expect(screen.getByRole("button", { name: /shell/ }).getAttribute("aria-expanded")).toBe("false");
  });

  it("shows raw arguments that are not JSON, and never matches them to a confirmation", () => {
    const raw = tool("c1", "run_command", { args: "npm run build" });
    const { container } = renderSegment(raw, { pendingConfirms: [{ ...confirm, command: "npm run build" }] });
    expect(container.querySelector(".shell-command-text")?.textContent).toBe("npm run build");
    expect(screen.queryByTestId("shell-approval")).toBeNull();
  });

  it.each([
    [true, 1250, "done", "1.25s"],
    [false, 300, "failed", "0.30s"],
    [true, 0, "done", null],
  ])("ok=%s after %i ms shows %s and duration %s", (ok, durationMs, label, duration) => {
    const { container } = renderSegment({ ...running, result: "out", ok, durationMs });
    expect(screen.getByRole("img", { name: label })).toBeTruthy();
    expect(container.querySelector(".toolcard-duration")?.textContent ?? null).toBe(duration);
  });

  it("starts closed when first shown already done", () => {
    renderSegment({ ...running, result: "out", ok: true, durationMs: 5 });
    expect(screen.getByRole("button", { name: /shell/ }).getAttribute("aria-expanded")).toBe("false");
  });

  it.each([
    ["✓ built", "ok"],
    [" ✓ 12 passed", "ok"],
    ["✗ broke", "err"],
    ["Found 0 errors", "err"],
    ["TypeError: x", "err"],
    ["plain output", "plain"],
  ])("output line %j is %s", (line, tone) => {
    expect(outputLineTone(line)).toBe(tone);
  });
});

describe("diff card", () => {
  it("numbers removed, added and context rows from the hunk header", () => {
    const { container } = renderSegment(tool("c1", "edit_file", { result: EDIT_RESULT, ok: true }));
    expect(container.querySelector(".toolcard-name")?.textContent).toBe("src/a.ts");
    const rows = Array.from(container.querySelectorAll(".diff-row"), (row) => {
      const [l, r] = Array.from(row.querySelectorAll(".diff-num"), (n) => n.textContent);
      return [row.getAttribute("data-line"), l ?? "", r ?? ""];
    });
    expect(rows).toEqual([
      ["hunk", "", ""],
      ["ctx", "3", "3"],
      ["rm", "4", ""],
      ["add", "", "4"],
      ["add", "", "5"],
    ]);
    expect(container.querySelector(".diff-added")?.textContent).toBe("+2");
    expect(container.querySelector(".diff-removed")?.textContent).toBe("−1");
    expect(screen.getByRole("img", { name: "applied" })).toBeTruthy();
  });

  it("marks a failed edit as waiting approval", () => {
    renderSegment(tool("c1", "edit_file", { result: EDIT_RESULT, ok: false }));
    expect(screen.getByRole("img", { name: "Waiting approval" })).toBeTruthy();
  });
});

describe("generic tool card", () => {
  function open() {
    fireEvent.click(screen.getByRole("button", { name: /tool/ }));
  }

  it("cuts long arguments at 600 and long results at 1200 characters", () => {
    const { container } = renderSegment(tool("c1", "web_fetch", { args: "a".repeat(700), result: "r".repeat(1500), ok: true, durationMs: 850 }));
    open();
    const values = Array.from(container.querySelectorAll(".tool-value"), (v) => v.textContent ?? "");
    expect(values).toEqual([`${"a".repeat(600)}…`, `${"r".repeat(1200)}…`]);
    expect(container.querySelector(".toolcard-duration")?.textContent).toBe("850 ms");
  });

  it.each<[string, Partial<ToolSegment>, string, string | null, string | null]>([
    ["running", {}, "Running", null, null],
    ["failed", { result: "boom", ok: false, durationMs: 12 }, "error", "error", "12 ms"],
    ["done in 0 ms", { result: "fine", ok: true, durationMs: 0 }, "done", "result", "0 ms"],
  ])("%s", (_name, extra, mark, rowLabel, duration) => {
    const { container } = renderSegment(tool("c1", "web_fetch", extra));
    expect(screen.getByRole("img", { name: mark })).toBeTruthy();
    expect(container.querySelector(".toolcard-duration")?.textContent ?? null).toBe(duration);
    open();
    const labels = Array.from(container.querySelectorAll(".tool-label"), (l) => l.textContent);
    expect(labels.at(-1) ?? null).toBe(rowLabel);
  });

  it("keeps the user's open state when the result arrives", () => {
    const { rerender } = renderSegment(tool("c1", "web_fetch", { args: "{}" }));
    open();
    rerender(<SegmentView segment={tool("c1", "web_fetch", { args: "{}", result: "ok", ok: true })} streaming={false} onAnswerConfirm={noAnswer} />);
    expect(screen.getByRole("button", { name: /tool/ }).getAttribute("aria-expanded")).toBe("true");
  });
});

describe("reasoning card", () => {
  it("shows markup literally, with code spans and bold as the only highlights", () => {
    const { container } = renderSegment(
      { kind: "reasoning", text: 'see `a.ts` and **this**\n\n<img src=x onerror="alert(1)"><script>x</script>' },
      { streaming: true },
    );
    expect(container.querySelector("img, script")).toBeNull();
    expect(container.querySelector(".reasoning-code")?.textContent).toBe("a.ts");
    expect(container.querySelector("strong")?.textContent).toBe("this");
    const paragraphs = container.querySelectorAll(".reasoning-para");
    expect(paragraphs).toHaveLength(2);
    expect(paragraphs[1].textContent).toBe('<img src=x onerror="alert(1)"><script>x</script>');
  });

  it("stays open after streaming, and starts closed when loaded finished", () => {
    const { rerender } = renderSegment({ kind: "reasoning", text: "a" }, { streaming: true });
    expect(screen.getByRole("img", { name: "streaming…" })).toBeTruthy();
    rerender(<SegmentView segment={{ kind: "reasoning", text: "ab" }} streaming={false} onAnswerConfirm={noAnswer} />);
    expect(screen.getByRole("img", { name: "Complete" })).toBeTruthy();
    expect(screen.getByText("ab")).toBeTruthy();

    render(<SegmentView segment={{ kind: "reasoning", text: "loaded" }} streaming={false} onAnswerConfirm={noAnswer} />);
    expect(screen.queryByText("loaded")).toBeNull();
  });
});

describe("compaction card", () => {
  it("counts the summary's characters with locale grouping", () => {
    const { container } = renderSegment({ kind: "text", text: `${COMPACTION_SUMMARY_MARKER}${"x".repeat(1234)}` });
    expect(container.querySelector(".toolcard-meta")?.textContent).toBe("1,234 chars");
    fireEvent.click(screen.getByRole("button", { name: /compaction/ }));
    expect(container.querySelector(".md")?.textContent).toBe("x".repeat(1234));
  });
});

describe("file-change summary", () => {
  const edit = (result: string) => tool(`c${result.length}`, "edit_file", { result, ok: true });
  const write = (content: string) => tool("w", "write_file", { args: JSON.stringify({ path: "notes.md", content }), result: "ok", ok: true });

  it.each<[string, AssistantSegment[], string]>([
    ["one written empty file", [write("")], "1 file changed · +1 / −0 lines"],
    ["one removed line", [edit("# a.ts\n@@ -1,1 +1,1 @@\n-x\n+y")], "1 file changed · +1 / −1 line"],
    ["two files", [edit(EDIT_RESULT), write("a\nb\nc")], "2 files changed · +5 / −1 line"],
  ])("%s", (_name, segments, headline) => {
    expect(diffStatsHeadline(countFileStats(segments)!)).toBe(headline);
  });

  it("lists every change, a file edited twice twice, and opens only on click", () => {
    const stats = countFileStats([edit(EDIT_RESULT), write("one"), edit(`${EDIT_RESULT}\n`)])!;
    const { container } = render(<DiffStats stats={stats} />);
    expect(container.querySelectorAll(".diff-stats-row")).toHaveLength(0);
    fireEvent.click(screen.getByRole("button"));
    const rows = Array.from(container.querySelectorAll(".diff-stats-row"), (r) => r.textContent);
    expect(rows).toEqual(["src/a.ts+2 / −1", "notes.md+1", "src/a.ts+2 / −1"]);
  });
});
