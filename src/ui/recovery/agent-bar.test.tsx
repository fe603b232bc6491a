import { fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { setLang } from "../../i18n";
import type { AgentLink } from "../../root/state";
import { initialTabUiState } from "../../runtime/ui-state";
import { createInitialState } from "../../state/initial-state";
import { AgentBar, type AgentBarProps } from "./agent-bar";
import { InterruptedItem } from "./interrupted-item";

beforeAll(() => setLang("en"));
afterEach(() => {
  setLang("en");
  vi.useRealTimers();
});

function mountBar(over: { agent?: AgentLink; offline?: boolean; lost?: boolean; stalledSince?: number | null; canCloseTab?: boolean }) {
  const ops = { restartAgent: vi.fn(), abort: vi.fn(), closeThisTab: vi.fn() };
  const runtime = {
    agent: over.agent ?? { status: "online" },
    state: { ...createInitialState(), offline: over.offline ?? false },
    ui: { ...initialTabUiState, stalledSince: over.stalledSince ?? null },
    lost: over.lost ?? false,
    canCloseTab: over.canCloseTab ?? false,
    ops,
  } as unknown as AgentBarProps["runtime"];
  const view = render(<AgentBar runtime={runtime} />);
  return { ops, view };
}

const bar = () => screen.getByTestId("agent-bar");
const button = (name: string) => screen.getByRole("button", { name });

describe("AgentBar", () => {
  it("says nothing while the agent answers", () => {
    const { view } = mountBar({});
    expect(view.container.innerHTML).toBe("");
  });

  it("an agent that stopped for good shows why, its last error output, and a Restart button", () => {
    const { ops } = mountBar({
      offline: true,
      agent: { status: "stopped", reason: "crash_loop", details: ["veldrane exited (code 1)", "Error: boom"] },
    });
    expect(bar().getAttribute("role")).toBe("alert");
    expect(bar().textContent).toContain("The agent keeps stopping, so it is no longer restarted by itself.");
    expect(screen.getByTestId("agent-bar-details").textContent).toBe("veldrane exited (code 1)\nError: boom");
    fireEvent.click(button("Restart agent"));
    expect(ops.restartAgent).toHaveBeenCalledOnce();
  });

  it.each<[AgentLink, string, boolean]>([
    [{ status: "restarting", attempt: 2 }, "The agent stopped. Restarting it (try 2 of 3)…", true],
    [{ status: "restarting", attempt: 0 }, "Restarting the agent…", false],
    [{ status: "online" }, "Restarting the agent…", false],
  ])("while restarting (%j) reads %s", (agent, text, offersRestart) => {
    mountBar({ offline: true, agent });
    expect(bar().textContent).toBe(text + (offersRestart ? "Restart agent" : ""));
  });

  it("a silent turn shows how long, quietly, with Stop and Restart agent", () => {
    vi.useFakeTimers({ now: 1_000_000 });
    const { ops } = mountBar({ stalledSince: 1_000_000 - 125_000 });
    expect(bar().getAttribute("role")).toBe("status");
    expect(bar().textContent).toContain("No reply from the agent for 2 min 5 s");
    fireEvent.click(button("Stop"));
    fireEvent.click(button("Restart agent"));
    expect(ops.abort).toHaveBeenCalledOnce();
    expect(ops.restartAgent).toHaveBeenCalledOnce();
  });

  it("a tab the agent did not bring back can be closed, unless it is the only one", () => {
    const { ops, view } = mountBar({ lost: true, offline: true, canCloseTab: true });
    fireEvent.click(button("Close tab"));
    expect(ops.closeThisTab).toHaveBeenCalledOnce();
    view.unmount();
    mountBar({ lost: true, offline: true });
    expect(screen.queryByRole("button")).toBeNull();
  });

  it("speaks the current language", () => {
    setLang("de");
    mountBar({ offline: true, agent: { status: "stopped", reason: "spawn_failed", details: ["spawn: x"] } });
    expect(bar().textContent).toContain("Der Agent konnte nicht gestartet werden.");
    expect(button("Agent neu starten")).toBeTruthy();
  });
});

describe("InterruptedItem", () => {
  const message = {
    kind: "interrupted" as const,
    id: "err-1",
    text: "explain",
    cause: "exit" as const,
    cancelled: [{ kind: "command" as const, detail: "rm -rf build" }],
  };

  it("names what was cancelled, and Retry waits until a new agent is ready", () => {
    const onRetry = vi.fn();
    const view = render(<InterruptedItem message={message} canRetry={false} onRetry={onRetry} />);
    expect(view.container.textContent).toContain("Interrupted: the agent stopped before this answer was finished.");
    expect(screen.getByTestId("interrupted-cancelled").textContent).toContain("Run: rm -rf build");
    const retry = screen.getByTestId("interrupted-retry") as HTMLButtonElement;
    expect(retry.disabled).toBe(true);
    view.rerender(<InterruptedItem message={message} canRetry onRetry={onRetry} />);
    fireEvent.click(retry);
    expect(onRetry).toHaveBeenCalledWith("err-1");
  });

  it("offers no Retry once sent again, nor when no turn was running", () => {
    const view = render(<InterruptedItem message={{ ...message, retried: true }} canRetry onRetry={vi.fn()} />);
    expect(screen.queryByTestId("interrupted-retry")).toBeNull();
    expect(view.container.textContent).toContain("Sent again");
    view.rerender(<InterruptedItem message={{ ...message, text: "", cause: "restart" }} canRetry onRetry={vi.fn()} />);
    expect(screen.queryByTestId("interrupted-retry")).toBeNull();
    expect(view.container.textContent).toContain("the agent was restarted");
  });
});
