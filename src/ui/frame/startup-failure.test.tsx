import { fireEvent, render, screen } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { coerceStartupFailure, StartupFailure } from "./startup-failure";

describe("coerceStartupFailure", () => {
  it.each<[string, unknown, string[], string[]]>([
    ["an error text from the host, then the error output", "spawn: No such file", ["  line 1 ", "", "line 2"], ["spawn: No such file", "line 1", "line 2"]],
    ["an error object gives its message", new Error("boom"), [], ["boom"]],
    ["any other value becomes text", 42, ["x"], ["42", "x"]],
    ["blank error and blank output", "   ", [" ", "\t"], ["Unknown startup error"]],
    ["no error at all", undefined, [], ["Unknown startup error"]],
    ["a blank error keeps the output", "", ["node: not found"], ["node: not found"]],
    // Found by the property test: String() throws on these.
    ["an object whose toString is no function, as JSON", { toString: {} }, [], ['{"toString":{}}']],
    ["an object with no prototype, as JSON", Object.assign(Object.create(null), { code: 3 }), ["x"], ['{"code":3}', "x"]],
    ["one that is neither text nor JSON keeps the output", { toString: {}, n: 1n }, ["x"], ["x"]],
  ])("%s", (_name, error, lines, expected) => {
    expect(coerceStartupFailure(error, lines).details).toEqual(expected);
  });
});

describe("StartupFailure", () => {
  it("shows the details as an alert and retries on demand", () => {
    const onRetry = vi.fn();
    render(<StartupFailure details={["spawn: node not found", "stderr line"]} onRetry={onRetry} />);
    const alert = screen.getByRole("alert");
    expect(alert.textContent).toContain("Veldrane could not start");
    expect(alert.textContent).toContain("The desktop backend failed before opening a workspace.");
    expect(screen.getByTestId("startup-failure-details").textContent).toBe("spawn: node not found\nstderr line");
    fireEvent.click(screen.getByRole("button", { name: "Retry" }));
    expect(onRetry).toHaveBeenCalledTimes(1);
  });
});
