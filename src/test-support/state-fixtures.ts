// Builders for state tests: small, explicit records so each case shows the
// fault it guards against.

import type { ApprovalPrompt, IncomingEvent, PlanStep, SettingsFields } from "../protocol";
import { createInitialState } from "../state/initial-state";
import type { AssistantMessage, AssistantSegment, State, ToolSegment, UserMessage } from "../state/types";

export function stateWith(patch: Partial<State> = {}): State {
  return { ...createInitialState(), ...patch };
}

export function user(turn: number, text = `q${turn}`, clientId = `c-${turn}`): UserMessage {
  return { kind: "user", text, clientId, turn };
}

export function assistant(turn: number, segments: AssistantSegment[] = [], pending = true): AssistantMessage {
  return { kind: "assistant", turn, segments, pending };
}

export function tool(callId: string, name = "read_file", extra: Partial<ToolSegment> = {}): ToolSegment {
  return { kind: "tool", callId, name, args: "", startedAt: 1000, ...extra };
}

export function ev<E extends IncomingEvent>(event: E): E {
  return { tabId: "t1", ...event };
}

export const prompt: ApprovalPrompt = {
  kind: "shell",
  tone: "warn",
  title: "Run command",
  subtitle: "npm test",
  actions: [],
};

export function steps(...ids: string[]): PlanStep[] {
  return ids.map((id) => ({ id, title: `step ${id}`, action: "edit_file" }));
}

export function settings(patch: Partial<SettingsFields> = {}): SettingsFields {
  return {
    reasoningEffort: "high",
    editMode: "review",
    budgetUsd: null,
    workspaceDir: "/w/a",
    recentWorkspaces: ["/w/a"],
    model: "deepseek-v4-flash",
    version: "1.0.0",
    ...patch,
  };
}

/** Picks the given keys of a state, for comparing only what a case is about. */
export function pick<K extends keyof State>(state: State, keys: K[]): Pick<State, K> {
  const out = {} as Pick<State, K>;
  for (const k of keys) out[k] = state[k];
  return out;
}
