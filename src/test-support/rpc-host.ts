// A fake host for root tests: records the lines sent to the agent, lets a
// test decide how `rpc_spawn` answers, and emits the host's agent events.
import type { HostBridge } from "../host/bridge";
import type { FrameScheduler } from "../root/frame-scheduler";

export interface RpcTestHost {
  /** Every line passed to `rpc_send`, parsed. */
  sent: Record<string, unknown>[];
  /** The raw `rpc_send` lines, to check key order. */
  lines: string[];
  spawnCalls: number;
  /** How often the page asked the host to stop the agent. */
  killCalls: number;
  /** How the next `rpc_spawn` calls answer: undefined resolves, a string rejects with it. */
  spawnError: string | undefined;
  /** When set, `rpc_send` rejects with it. */
  sendError: string | undefined;
  listenerCount(event: string): number;
  emit(event: string, payload: unknown): void;
  /** One agent event as an `rpc:event` line. */
  emitEvent(event: Record<string, unknown>): void;
}

export function installRpcTestHost(): RpcTestHost {
  const listeners = new Map<string, Set<(payload: unknown) => void>>();
  const host: RpcTestHost = {
    sent: [],
    lines: [],
    spawnCalls: 0,
    killCalls: 0,
    spawnError: undefined,
    sendError: undefined,
    listenerCount: (event) => listeners.get(event)?.size ?? 0,
    emit: (event, payload) => {
      for (const handler of [...(listeners.get(event) ?? [])]) handler(payload);
    },
    emitEvent: (event) => host.emit("rpc:event", { data: JSON.stringify(event) }),
  };
  const bridge: HostBridge = {
    invoke: async (name, args) => {
      if (name === "rpc_spawn") {
        host.spawnCalls++;
        if (host.spawnError !== undefined) throw host.spawnError;
        return null;
      }
      if (name === "rpc_kill") {
        host.killCalls++;
        return null;
      }
      if (name === "rpc_send") {
        const line = String(args?.line);
        if (host.sendError !== undefined) throw host.sendError;
        host.lines.push(line);
        host.sent.push(JSON.parse(line));
        return null;
      }
      throw `unknown command ${name}`;
    },
    listen: async (event, handler) => {
      const set = listeners.get(event) ?? new Set();
      listeners.set(event, set);
      set.add(handler);
      return () => {
        set.delete(handler);
      };
    },
  };
  window.__veldrane = bridge;
  return host;
}

/** A frame scheduler stepped by hand. */
export class ManualFrames implements FrameScheduler {
  private queue: (() => void)[] = [];

  request(callback: () => void): void {
    this.queue.push(callback);
  }

  get pending(): number {
    return this.queue.length;
  }

  /** Runs the callbacks that were waiting for this frame. */
  step(): void {
    const due = this.queue;
    this.queue = [];
    for (const callback of due) callback();
  }
}

/** Lets pending promise callbacks (listen, spawn, send) run. */
export async function settle(): Promise<void> {
  for (let i = 0; i < 10; i++) await Promise.resolve();
}
