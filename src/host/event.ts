// Events the page broadcasts to its own listeners through the host.
import { invoke } from "./bridge";

export const emit = (event: string, payload?: unknown) => invoke<null>("event.emit", { event, payload });
/** There is one window: the target is "main" (or "*"). */
export const emitTo = (target: string, event: string, payload?: unknown) =>
  invoke<null>("event.emitTo", { target, event, payload });
