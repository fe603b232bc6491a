import { useState } from "react";
import { act, fireEvent, render, screen } from "@testing-library/react";
import { beforeAll, describe, expect, it, vi } from "vitest";
import { setLang } from "../../i18n";
import { fakeCommandHandlers } from "../../test-support/command-handlers";
import { buildCommands, type CommandHandlers } from "./commands";
import { CommandPalette } from "./palette";

beforeAll(() => setLang("en"));

function Harness({ handlers, onClose }: { handlers: CommandHandlers; onClose?: () => void }) {
  const [open, setOpen] = useState(true);
  return (
    <>
      <button type="button" onClick={() => setOpen(true)}>
        opener
      </button>
      <CommandPalette
        open={open}
        onClose={() => {
          onClose?.();
          setOpen(false);
        }}
        commands={buildCommands(handlers)}
      />
    </>
  );
}

function renderPalette(state: Partial<CommandHandlers> = {}) {
  const handlers = fakeCommandHandlers(state);
  const onClose = vi.fn();
  render(<Harness handlers={handlers} onClose={onClose} />);
  const input = () => screen.getByTestId("palette-input") as HTMLInputElement;
  const type = (text: string) => fireEvent.change(input(), { target: { value: text } });
  const key = (k: string) => fireEvent.keyDown(input(), { key: k });
  const labels = () => screen.queryAllByRole("option").map((el) => el.querySelector(".palette-row-label")!.textContent);
  const highlighted = () => screen.queryAllByRole("option").find((el) => el.getAttribute("aria-selected") === "true")?.dataset.command;
  const count = () => screen.getByTestId("palette-count").textContent;
  return { handlers, onClose, input, type, key, labels, highlighted, count };
}

describe("CommandPalette", () => {
  it("opens on its first row with an empty query, under group headings, and counts the rows", () => {
    const p = renderPalette();
    expect(p.input().value).toBe("");
    expect(p.highlighted()).toBe("new-chat");
    expect(screen.getAllByRole("group").map((g) => g.querySelector(".palette-group-label")!.textContent)).toEqual([
      "Navigate",
      "Workspace",
      "Settings",
    ]);
    expect(p.labels()).toEqual(["New chat", "New tab", "Focus composer", "Switch workspace…", "Settings", "About Veldrane"]);
    expect(p.count()).toBe("6 items");
  });

  it("the query field takes the focus on the next frame", async () => {
    const p = renderPalette();
    await act(() => new Promise((r) => requestAnimationFrame(() => r(null))));
    expect(document.activeElement).toBe(p.input());
  });

  it("filters as typed, with 'No matches' when nothing is left", () => {
    const p = renderPalette({ hasMessages: true });
    p.type("markdown");
    expect(p.labels()).toEqual(["Copy conversation as Markdown", "Export conversation as Markdown"]);
    expect(p.count()).toBe("2 items");
    p.type("zzz");
    expect(p.labels()).toEqual([]);
    expect(screen.getByText("No matches")).toBeTruthy();
    expect(p.count()).toBe("0 items");
  });

  it("arrows move the highlight and stop at both ends; Enter runs it and closes", () => {
    const p = renderPalette();
    p.key("ArrowUp");
    expect(p.highlighted()).toBe("new-chat");
    for (let i = 0; i < 10; i++) p.key("ArrowDown");
    expect(p.highlighted()).toBe("about");
    p.key("ArrowUp");
    expect(p.highlighted()).toBe("settings");
    p.key("Enter");
    expect(p.handlers.openSettings).toHaveBeenCalledTimes(1);
    expect(p.onClose).toHaveBeenCalledTimes(1);
    expect(screen.queryByTestId("palette")).toBeNull();
  });

  it("a shorter list pulls the highlight back to its last row", () => {
    const p = renderPalette({ hasMessages: true });
    for (let i = 0; i < 8; i++) p.key("ArrowDown");
    p.type("markdown");
    p.key("ArrowDown");
    p.key("ArrowDown");
    expect(p.highlighted()).toBe("export-md");
    p.type("export");
    expect(p.highlighted()).toBe("export-md");
  });

  it("Enter on an empty list does nothing and keeps the palette open", () => {
    const p = renderPalette();
    p.type("zzz");
    p.key("ArrowDown");
    p.key("Enter");
    expect(p.onClose).not.toHaveBeenCalled();
    expect(Object.values(p.handlers).filter((v) => vi.isMockFunction(v) && v.mock.calls.length > 0)).toEqual([]);
  });

  it("pointing highlights a row and a click runs it", () => {
    const p = renderPalette();
    const row = screen.getAllByRole("option").find((el) => el.dataset.command === "new-tab")!;
    fireEvent.mouseMove(row);
    expect(p.highlighted()).toBe("new-tab");
    fireEvent.click(row);
    expect(p.handlers.newTab).toHaveBeenCalledTimes(1);
    expect(p.onClose).toHaveBeenCalledTimes(1);
  });

  it("a press on the mask closes it, a press inside the panel does not", () => {
    const p = renderPalette();
    fireEvent.mouseDown(screen.getByRole("dialog"));
    fireEvent.mouseDown(p.input());
    expect(p.onClose).not.toHaveBeenCalled();
    fireEvent.mouseDown(screen.getByTestId("palette"));
    expect(p.onClose).toHaveBeenCalledTimes(1);
  });

  it("Escape closes it through the surface stack and gives the focus back", () => {
    const p = renderPalette();
    const opener = screen.getByRole("button", { name: "opener" });
    // Reopen from a focused control, as the title bar's button does.
    fireEvent.mouseDown(screen.getByTestId("palette"));
    opener.focus();
    act(() => opener.click());
    p.input().focus();
    fireEvent.keyDown(p.input(), { key: "Escape" });
    expect(screen.queryByTestId("palette")).toBeNull();
    expect(document.activeElement).toBe(opener);
  });

  it("typed sessions and themes run from the keyboard", () => {
    const p = renderPalette({
      sessions: [{ name: "s-42", messageCount: 3, mtime: "2025-01-01", summary: "Port the lexer" }],
    });
    p.type("lexer");
    expect(screen.getAllByRole("group").map((g) => g.querySelector(".palette-group-label")!.textContent)).toEqual(["Sessions"]);
    p.key("Enter");
    expect(p.handlers.loadSession).toHaveBeenCalledWith("s-42");
  });
});
