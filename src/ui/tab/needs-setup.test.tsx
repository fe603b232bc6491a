import { describe, expect, it, vi } from "vitest";
import { fireEvent, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { NeedsSetupView } from "./needs-setup";

function renderSetup(workspaceDir?: string) {
  const onPickWorkspace = vi.fn();
  const onSaveKey = vi.fn();
  render(<NeedsSetupView workspaceDir={workspaceDir} onPickWorkspace={onPickWorkspace} onSaveKey={onSaveKey} />);
  return { onPickWorkspace, onSaveKey, field: screen.getByPlaceholderText("sk-…") as HTMLInputElement, save: screen.getByRole("button", { name: "Save & start" }) as HTMLButtonElement };
}

describe("setup view", () => {
  it("sends the trimmed key, masked while typed", async () => {
    const { onSaveKey, field, save } = renderSetup("/w/proj");
    expect(field.type).toBe("password");
    await userEvent.type(field, "  sk-abc123 ");
    fireEvent.click(save);
    expect(onSaveKey).toHaveBeenCalledExactlyOnceWith("sk-abc123");
  });

  it("stays disabled for a key of only white space, also on Enter", async () => {
    const { onSaveKey, field, save } = renderSetup();
    await userEvent.type(field, "   {Enter}");
    expect(save.disabled).toBe(true);
    expect(onSaveKey).not.toHaveBeenCalled();
  });

  it("shows the workspace or Not selected, and Choose… runs the picker", () => {
    const { onPickWorkspace } = renderSetup();
    expect(screen.getByText("Not selected")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Choose…" }));
    expect(onPickWorkspace).toHaveBeenCalledOnce();
  });
});
