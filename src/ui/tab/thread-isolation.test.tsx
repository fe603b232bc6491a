// The status bar and the context panel follow every usage event of a turn;
// the thread must not be redrawn by them. The real thread is replaced by one
// that counts its renders (keeping its memo), everything else is real.
import { act, render, screen, within } from "@testing-library/react";
import { memo } from "react";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { setLang } from "../../i18n";
import type { IncomingEvent } from "../../protocol";
import type { ActionSink } from "../../root/dispatch-registry";
import { installRuntimeTestHost } from "../../test-support/runtime-host";
import { TabRuntimeView } from "./tab-view";

const threadRenders = vi.hoisted(() => ({ count: 0 }));

vi.mock("../thread/thread", async (importOriginal) => {
  const actual = await importOriginal<typeof import("../thread/thread")>();
  return {
    ...actual,
    Thread: memo(function CountingThread() {
      threadRenders.count++;
      return null;
    }),
  };
});

beforeAll(() => setLang("en"));
beforeEach(() => {
  installRuntimeTestHost();
  threadRenders.count = 0;
});
afterEach(() => vi.restoreAllMocks());

function renderTab() {
  let sink: ActionSink | undefined;
  render(
    <TabRuntimeView
      tabId="a"
      focused
      registerDispatch={(_, s) => void (sink = s ?? undefined)}
      onNewTab={vi.fn()}
      onCloseTab={vi.fn()}
      closeTab={vi.fn()}
      canCloseTab={false}
      tabs={[{ id: "a", workspaceDir: "/w/a" }]}
      focusedTabId="a"
      setFocusedTabId={vi.fn()}
    />,
  );
  const emit = (event: Record<string, unknown>) => act(() => sink!({ t: "incoming", event: { tabId: "a", ...event } as IncomingEvent }));
  return { emit, deliver: (action: Parameters<ActionSink>[0]) => act(() => sink!(action)) };
}

describe("the thread and the usage figures", () => {
  it("usage, jobs, balance and the agent's lists update the bar and the panel without redrawing the thread", () => {
    const { emit, deliver } = renderTab();
    emit({ type: "$ready" });
    emit({ type: "model.turn.started", turn: 1, model: "m" });
    deliver({ t: "batch_delta", items: [{ turn: 1, channel: "content", text: "Hello" }] });
    emit({ type: "model.final", turn: 1, usage: { prompt_tokens: 1000, prompt_cache_hit_tokens: 600 }, costUsd: 0.5 });
    const settled = threadRenders.count;

    emit({ type: "model.final", turn: 1, usage: { prompt_tokens: 2000, prompt_cache_hit_tokens: 1400 }, costUsd: 0.25 });
    emit({ type: "$ctx_breakdown", reservedTokens: 20_000, logTokens: 5000 });
    emit({ type: "$jobs", items: [{ id: 1, command: "sleep 9", running: true, startedAt: 0, exitCode: null, sessionLabel: "s" }] });
    emit({ type: "$balance", currency: "CNY", total: 10, isAvailable: true });
    emit({ type: "$mcp_specs", specs: [], bridged: true });
    emit({ type: "$memory", entries: [] });

    expect(threadRenders.count).toBe(settled);
    expect(screen.getByTestId("sb-spend").textContent).toBe("this turn¥ 5.4000");
    expect(screen.getByTestId("sb-tokens").textContent).toBe("tokens25.0k");
    expect(screen.getByTestId("sb-cache").textContent).toBe("cache67%");
    expect(screen.getByTestId("sb-jobs").textContent).toBe("jobs1");
    expect(screen.getByTestId("sb-balance").textContent).toBe("balance¥ 10.00");
    expect(within(screen.getByTestId("context-panel")).getByTestId("ctx-gauge-total").textContent).toBe("25,000 / 1,000,000");

    // Streamed text still reaches it.
    deliver({ t: "batch_delta", items: [{ turn: 1, channel: "content", text: " again" }] });
    expect(threadRenders.count).toBe(settled + 1);
  });
});
