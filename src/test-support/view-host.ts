// A stand-in for the host bridge in view tests: records every call, answers
// from a table, and lets a test emit host events.
import { vi } from "vitest";
import type { HostBridge } from "../host/bridge";

type Answer = (args: Record<string, unknown> | undefined) => unknown;

export interface FakeHost {
  /** Names of the operations called, in order. */
  names(): string[];
  calls: { name: string; args: Record<string, unknown> | undefined }[];
  /** Sets how an operation answers: its value, or a rejection when the answer throws. */
  answer(name: string, fn: Answer): void;
  emit(event: string, payload?: unknown): void;
  listenerCount(event: string): number;
}

export function installFakeHost(answers: Record<string, Answer> = {}): FakeHost {
  const table = new Map(Object.entries(answers));
  const listeners = new Map<string, Set<(payload: unknown) => void>>();
  const calls: FakeHost["calls"] = [];
  const bridge: HostBridge = {
    invoke: vi.fn(async (name: string, args?: Record<string, unknown>) => {
      calls.push({ name, args });
      const fn = table.get(name);
      return fn ? fn(args) : null;
    }),
    listen: vi.fn(async (event: string, handler: (payload: unknown) => void) => {
      const set = listeners.get(event) ?? new Set();
      listeners.set(event, set);
      set.add(handler);
      return () => {
        set.delete(handler);
      };
    }),
  };
  window.__veldrane = bridge;
  return {
    calls,
    names: () => calls.map((c) => c.name),
    answer: (name, fn) => void table.set(name, fn),
    emit: (event, payload) => listeners.get(event)?.forEach((h) => h(payload)),
    listenerCount: (event) => listeners.get(event)?.size ?? 0,
  };
}
