import { afterEach, describe, expect, it, vi } from "vitest";
import { render, screen } from "@testing-library/react";
import { PanelErrorBoundary } from "./error-boundary";

function Broken({ error }: { error: unknown }): never {
  throw error;
}

afterEach(() => vi.restoreAllMocks());

describe("PanelErrorBoundary", () => {
  it("shows the guarded view while it renders", () => {
    render(
      <PanelErrorBoundary label="Files">
        <p>files list</p>
      </PanelErrorBoundary>,
    );
    expect(screen.getByText("files list")).toBeTruthy();
  });

  it.each([
    ["an Error", new Error("boom"), "Files panel render error: boom"],
    ["a thrown text", "bad data", "Files panel render error: bad data"],
  ])("replaces a failing view after %s and logs it", (_name, error, text) => {
    const log = vi.spyOn(console, "error").mockImplementation(() => {});
    render(
      <div>
        <PanelErrorBoundary label="Files">
          <Broken error={error} />
        </PanelErrorBoundary>
        <p>rest of the window</p>
      </div>,
    );
    expect(screen.getByRole("alert").textContent).toBe(text);
    expect(screen.getByText("rest of the window")).toBeTruthy();
    const ours = log.mock.calls.find((c) => c[0] === "[panel:Files] render error");
    expect(ours?.[1]).toBe(error);
    expect(typeof ours?.[2]).toBe("string");
  });

  it("stays failed until it is recreated", () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const { rerender } = render(
      <PanelErrorBoundary key="a" label="Tools">
        <Broken error={new Error("boom")} />
      </PanelErrorBoundary>,
    );
    rerender(
      <PanelErrorBoundary key="a" label="Tools">
        <p>fixed</p>
      </PanelErrorBoundary>,
    );
    expect(screen.queryByText("fixed")).toBeNull();
    rerender(
      <PanelErrorBoundary key="b" label="Tools">
        <p>fixed</p>
      </PanelErrorBoundary>,
    );
    expect(screen.getByText("fixed")).toBeTruthy();
  });
});
