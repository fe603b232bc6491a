// A module the page loads the first time something needs it, not at start:
// the TeX typesetter, the code grammars and the dialogs most sessions never
// open weigh as much as the rest of the page. Views that want one draw a
// stand-in until it arrives (the same text, or nothing), then draw again.
import { useEffect, useSyncExternalStore, type ComponentType } from "react";

export interface LazyModule<T> {
  /** The module, or null while it has not arrived. */
  current(): T | null;
  /** Starts loading (once) and resolves with the module. */
  load(): Promise<T>;
  /** Starts loading (once) for a view that will draw again when it arrives. */
  want(): void;
  subscribe(listener: () => void): () => void;
}

export function lazyModule<T>(importer: () => Promise<T>): LazyModule<T> {
  let value: T | null = null;
  let pending: Promise<T> | null = null;
  const listeners = new Set<() => void>();
  const module: LazyModule<T> = {
    current: () => value,
    load() {
      pending ??= importer().then(
        (module) => {
          value = module;
          for (const listener of [...listeners]) listener();
          return module;
        },
        (error: unknown) => {
          // A failed load may be tried again by the next view that needs it.
          pending = null;
          throw error;
        },
      );
      return pending;
    },
    want() {
      if (value === null) module.load().catch((error: unknown) => console.error("loading a page module failed", error));
    },
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
  return module;
}

/** The module if it is there; the view draws again when it arrives. */
export function useLazyModule<T>(module: LazyModule<T>): T | null {
  return useSyncExternalStore(module.subscribe, module.current, module.current);
}

/** A view whose code loads when it is first shown; it draws nothing until then. */
export function lateView<P extends object>(module: LazyModule<ComponentType<P>>): ComponentType<P> {
  return function LateView(props: P) {
    const View = useLazyModule(module);
    useEffect(() => {
      if (View === null) module.want();
    }, [View]);
    return View === null ? null : <View {...props} />;
  };
}
