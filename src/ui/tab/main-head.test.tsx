import { describe, expect, it, vi } from "vitest";
import { fireEvent, render, screen } from "@testing-library/react";
import { MainHead, type MainHeadProps } from "./main-head";

function renderHead(over: Partial<MainHeadProps> = {}) {
  const props: MainHeadProps = {
    title: "Fix the build",
    model: "deepseek-v4-flash",
    workspaceDir: "/home/me/proj",
    busy: false,
    hasItems: true,
    onAbort: vi.fn(),
    onNewChat: vi.fn(),
    onCopy: vi.fn(),
    onExport: vi.fn(),
    onOpenWorkspace: vi.fn(),
    ...over,
  };
  render(<MainHead {...props} />);
  return props;
}

const buttonNames = () => Array.from(document.querySelectorAll(".main-head-buttons button"), (b) => b.textContent);

describe("main head", () => {
  it("offers Stop and the running pill only while busy", () => {
    renderHead({ busy: true });
    expect(buttonNames()).toEqual(["Copy", "Export", "New chat", "Stop"]);
    expect(screen.getByTestId("running-pill").textContent).toBe("Running");
  });

  it.each([
    ["Copy", "onCopy"],
    ["Export", "onExport"],
    ["New chat", "onNewChat"],
    ["Stop", "onAbort"],
  ] as const)("%s calls %s", (label, handler) => {
    const props = renderHead({ busy: true });
    fireEvent.click(screen.getByRole("button", { name: label }));
    expect(props[handler]).toHaveBeenCalledOnce();
  });

  it("idle: no Stop, no pill; copy and export disabled for an empty conversation", () => {
    renderHead({ hasItems: false });
    expect(buttonNames()).toEqual(["Copy", "Export", "New chat"]);
    expect(screen.queryByTestId("running-pill")).toBeNull();
    expect((screen.getByRole("button", { name: "Copy" }) as HTMLButtonElement).disabled).toBe(true);
    expect((screen.getByRole("button", { name: "Export" }) as HTMLButtonElement).disabled).toBe(true);
    expect(screen.getByRole("button", { name: "Copy" }).title).toBe("Copy conversation as Markdown");
  });

  it.each([
    ["/home/me/proj", "proj", "/home/me/proj"],
    ["C:\\", "workspace", "C:\\"],
    [undefined, "No workspace selected", "Click to select workspace"],
  ])("workspace %s reads %s", (dir, label, tooltip) => {
    renderHead({ workspaceDir: dir });
    const crumb = document.querySelector<HTMLButtonElement>(".main-head-crumb")!;
    expect(crumb.textContent).toBe(label);
    expect(crumb.title).toBe(tooltip);
  });

  it("opens the workspace switcher 6 px below the crumb, at its left edge", () => {
    const props = renderHead();
    const crumb = document.querySelector<HTMLButtonElement>(".main-head-crumb")!;
    crumb.getBoundingClientRect = () => ({ top: 40, bottom: 60, left: 120, right: 200, width: 80, height: 20, x: 120, y: 40, toJSON: () => ({}) });
    fireEvent.click(crumb);
    expect(props.onOpenWorkspace).toHaveBeenCalledExactlyOnceWith({ top: 66, left: 120 });
  });

  it("shows the model pill only once a model is known", () => {
    renderHead({ model: undefined });
    expect(document.querySelector(".main-head-model")).toBeNull();
  });
});
