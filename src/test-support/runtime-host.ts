// A fake host for tab runtime tests: records the lines sent to the agent and
// every facility call, and answers dialogs, file writes, focus and
// notification queries the way a test tells it to.
import type { HostBridge } from "../host/bridge";

export type HostAnswer = (args: Record<string, unknown>) => unknown;

export interface RuntimeTestHost {
  /** The raw `rpc_send` lines, to check field order. */
  lines: string[];
  /** Every call other than `rpc_send`, in order. */
  calls: { name: string; args: Record<string, unknown> }[];
  /** How each operation answers; a thrown value becomes the rejection. */
  answers: Record<string, HostAnswer>;
  clipboard: string[];
  callsOf(name: string): Record<string, unknown>[];
}

export function installRuntimeTestHost(): RuntimeTestHost {
  const host: RuntimeTestHost = {
    lines: [],
    calls: [],
    clipboard: [],
    answers: {
      "dialog.save": () => null,
      "dialog.open": () => null,
      write_text_file: () => null,
      "window.isFocused": () => true,
      "window.isMaximized": () => false,
      "notification.isPermissionGranted": () => true,
      "notification.requestPermission": () => "granted",
      "notification.show": () => null,
      "opener.openUrl": () => null,
    },
    callsOf: (name) => host.calls.filter((c) => c.name === name).map((c) => c.args),
  };
  const bridge: HostBridge = {
    invoke: async (name, args = {}) => {
      if (name === "rpc_send") {
        host.lines.push(String(args.line));
        return null;
      }
      host.calls.push({ name, args });
      const answer = host.answers[name];
      if (!answer) throw `unknown command ${name}`;
      return answer(args);
    },
    listen: async () => () => {},
  };
  window.__veldrane = bridge;
  Object.defineProperty(navigator, "clipboard", {
    configurable: true,
    value: {
      writeText: async (text: string) => {
        host.clipboard.push(text);
      },
    },
  });
  return host;
}

/** Lets pending promise callbacks run. */
export async function flushPromises(): Promise<void> {
  for (let i = 0; i < 20; i++) await Promise.resolve();
}
