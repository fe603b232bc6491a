// The composer in tests, mounted on a real tab runtime (real state, real
// operations, real slash list) over a fake host that records the agent lines.
import { act, render, screen } from "@testing-library/react";
import { useMemo } from "react";
import { vi } from "vitest";
import type { IncomingEvent, SettingsFields, SkillInfo } from "../protocol";
import type { ActionSink } from "../root/dispatch-registry";
import type { Action } from "../state";
import { useTabRuntime, type TabRuntime, type TabRuntimeInputs } from "../runtime";
import { installRuntimeTestHost, type RuntimeTestHost } from "./runtime-host";
import { buildSlashCommands } from "../slash/commands";
import { RuntimeComposer } from "../ui/composer/runtime-composer";
import type { ComposerPlatform, FileDragHandlers } from "../ui/composer/platform";

export const WORKSPACE = "/w/app";

export const TEST_SETTINGS: SettingsFields = {
  reasoningEffort: "high",
  editMode: "review",
  budgetUsd: null,
  workspaceDir: WORKSPACE,
  recentWorkspaces: [],
  model: "deepseek-v4-flash",
  version: "1.0.0",
};

export const REVIEW_PR: SkillInfo = {
  name: "review-pr",
  description: "Review a pull request",
  scope: "project",
  runAs: "inline",
  path: "/s/review-pr.md",
};

export interface FakeComposerPlatform extends ComposerPlatform {
  pickFile: ReturnType<typeof vi.fn> & ComposerPlatform["pickFile"];
  saveClipboardImage: ReturnType<typeof vi.fn> & ComposerPlatform["saveClipboardImage"];
  /** The handlers of the live drag listener, or null when none listens. */
  drags: FileDragHandlers | null;
}

export function fakeComposerPlatform(): FakeComposerPlatform {
  const platform: FakeComposerPlatform = {
    pickFile: vi.fn(async () => null),
    saveClipboardImage: vi.fn(async () => "/tmp/veldrane-pasted-images/paste-1.png"),
    drags: null,
    listenFileDrags: async (handlers) => {
      platform.drags = handlers;
      return () => {
        if (platform.drags === handlers) platform.drags = null;
      };
    },
  };
  return platform;
}

function ComposerOnRuntime({
  inputs,
  platform,
  expose,
}: {
  inputs: TabRuntimeInputs;
  platform: ComposerPlatform;
  expose: (rt: TabRuntime) => void;
}) {
  const rt = useTabRuntime(inputs);
  expose(rt);
  const { state, ops } = rt;
  const slashCommands = useMemo(
    () => buildSlashCommands({ skills: state.skills, ops, toggleCurrency: () => {} }),
    [state.skills, ops],
  );
  return (
    <div ref={rt.setRootElement}>
      <RuntimeComposer runtime={rt} slashCommands={slashCommands} platform={platform} />
    </div>
  );
}

export interface MountedComposer {
  host: RuntimeTestHost;
  platform: FakeComposerPlatform;
  rt: () => TabRuntime;
  emit: (event: Record<string, unknown>) => void;
  /** Any action the root would hand the tab (an agent's end, say). */
  deliver: (action: Action) => void;
  input: () => HTMLTextAreaElement;
  /** Agent commands sent so far, parsed. */
  sent: () => Record<string, unknown>[];
  sentOf: (cmd: string) => Record<string, unknown>[];
}

/** A composer on a ready tab with its settings and one skill; nothing sent yet. */
export function mountComposer({
  ready = true,
  skills = [REVIEW_PR],
  focused = true,
}: { ready?: boolean; skills?: SkillInfo[]; focused?: boolean } = {}): MountedComposer {
  const host = installRuntimeTestHost();
  const platform = fakeComposerPlatform();
  let sink: ActionSink | null = null;
  let runtime: TabRuntime | null = null;
  const inputs: TabRuntimeInputs = {
    tabId: "t1",
    focused,
    registerDispatch: (_id, s) => {
      sink = s;
    },
    onNewTab: vi.fn(),
    onCloseTab: vi.fn(),
    closeTab: vi.fn(),
    canCloseTab: false,
    tabs: [{ id: "t1", workspaceDir: WORKSPACE }],
    focusedTabId: focused ? "t1" : "t2",
    setFocusedTabId: vi.fn(),
  };
  render(<ComposerOnRuntime inputs={inputs} platform={platform} expose={(rt) => (runtime = rt)} />);
  const emit = (event: Record<string, unknown>) =>
    act(() => {
      // The root hands mention answers to the tab as their own action.
      if (event.type === "$mention_results") {
        const { nonce, query, results } = event as { nonce: number; query: string; results: string[] };
        sink!({ t: "mention_results", results: { nonce, query, results } });
      } else {
        sink!({ t: "incoming", event: { tabId: "t1", ...event } as IncomingEvent });
      }
    });
  emit({ type: "$settings", ...TEST_SETTINGS });
  emit({ type: "$skills", items: skills });
  if (ready) emit({ type: "$ready" });
  host.lines.length = 0;
  const sent = () => host.lines.map((l) => JSON.parse(l) as Record<string, unknown>);
  return {
    host,
    platform,
    rt: () => runtime!,
    emit,
    deliver: (action) => act(() => sink!(action)),
    input: () => screen.getByTestId("composer-input") as HTMLTextAreaElement,
    sent,
    sentOf: (cmd) => sent().filter((c) => c.cmd === cmd),
  };
}
