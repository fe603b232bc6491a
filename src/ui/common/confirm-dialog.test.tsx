import { act, fireEvent, render, screen } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { askToConfirm, ConfirmHost } from "./confirm-dialog";

const question = { title: "Open a file?", message: "/etc/passwd is outside", confirmLabel: "Open", cancelLabel: "Cancel" };

describe("ConfirmHost", () => {
  it("shows the question with the safe answer focused; Escape says no", async () => {
    render(<ConfirmHost />);
    let answer: Promise<boolean> = Promise.resolve(true);
    await act(async () => {
      answer = askToConfirm(question);
    });
    expect(screen.getByRole("alertdialog").textContent).toContain("/etc/passwd is outside");
    expect(document.activeElement).toBe(screen.getByText("Cancel"));
    await act(async () => fireEvent.keyDown(window, { key: "Escape" }));
    await expect(answer).resolves.toBe(false);
    expect(screen.queryByRole("alertdialog")).toBeNull();
  });

  it("says yes only through its confirm button", async () => {
    render(<ConfirmHost />);
    let answer: Promise<boolean> = Promise.resolve(false);
    await act(async () => {
      answer = askToConfirm(question);
    });
    await act(async () => fireEvent.click(screen.getByText("Open")));
    await expect(answer).resolves.toBe(true);
  });
});
