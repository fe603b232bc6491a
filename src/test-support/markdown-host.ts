// Test double for the host bridge and the clipboard, shared by the Markdown tests.
import { vi } from "vitest";

export interface FakeHost {
  invoke: ReturnType<typeof vi.fn>;
  clipboard: ReturnType<typeof vi.fn>;
}

/** Installs a host whose commands succeed unless `fail` names them. */
export function installFakeHost(fail: readonly string[] = []): FakeHost {
  const invoke = vi.fn(async (name: string) => {
    if (fail.includes(name)) throw `spawn ${name}: not found`;
    return null;
  });
  window.__veldrane = { invoke, listen: vi.fn(async () => () => {}) };
  const clipboard = vi.fn(async () => {});
  Object.defineProperty(navigator, "clipboard", { value: { writeText: clipboard }, configurable: true });
  return { invoke, clipboard };
}
