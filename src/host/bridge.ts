// The page's side of the host bridge. The host injects `window.__veldrane`
// before the page's scripts run; tests install a fake with the same shape.

export type Unlisten = () => void;

export interface HostBridge {
  invoke(name: string, args?: Record<string, unknown>): Promise<unknown>;
  listen(event: string, handler: (payload: unknown) => void): Promise<Unlisten>;
}

declare global {
  interface Window {
    __veldrane?: HostBridge;
  }
}

function bridge(): HostBridge {
  const b = typeof window !== "undefined" ? window.__veldrane : undefined;
  if (!b) throw new Error("host bridge unavailable");
  return b;
}

/** Calls a host command or facility operation; rejects with the host's error text. */
export function invoke<T = unknown>(name: string, args: Record<string, unknown> = {}): Promise<T> {
  try {
    return bridge().invoke(name, args) as Promise<T>;
  } catch (e) {
    return Promise.reject(e instanceof Error ? e.message : String(e));
  }
}

/** Subscribes to a host event; resolves to the function that ends the subscription. */
export function listen<T = unknown>(event: string, handler: (payload: T) => void): Promise<Unlisten> {
  try {
    return bridge().listen(event, handler as (payload: unknown) => void);
  } catch (e) {
    return Promise.reject(e instanceof Error ? e.message : String(e));
  }
}
