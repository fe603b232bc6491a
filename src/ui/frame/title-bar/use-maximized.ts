// The window's maximized flag as last read from the window. It is read when
// a title bar first shows and again after every resize, because maximizing
// can come from anywhere: a double click, system snapping, a keyboard
// shortcut. Every tab draws a title bar, but there is one window, so they
// share one subscription and one read per resize.
import { useSyncExternalStore } from "react";
import { isMaximized, onResized } from "../../../host/window";

let maximized = false;
const subscribers = new Set<() => void>();
let latestRead = 0;
let generation = 0;
let unlisten: (() => void) | undefined;

function publish(value: boolean): void {
  if (value === maximized) return;
  maximized = value;
  for (const s of [...subscribers]) s();
}

function read(): void {
  // Reads can answer out of order; only the newest one counts. A failed
  // read keeps the flag as it was.
  const ticket = ++latestRead;
  isMaximized().then(
    (value) => {
      if (ticket === latestRead && subscribers.size > 0) publish(value === true);
    },
    () => {},
  );
}

function start(): void {
  const mine = ++generation;
  read();
  onResized(read).then(
    (off) => {
      if (mine === generation) unlisten = off;
      else off();
    },
    () => {},
  );
}

function stop(): void {
  generation++;
  unlisten?.();
  unlisten = undefined;
  // Nobody shows the flag now; the next title bar reads it afresh.
  maximized = false;
}

function subscribe(onChange: () => void): () => void {
  subscribers.add(onChange);
  if (subscribers.size === 1) start();
  return () => {
    subscribers.delete(onChange);
    if (subscribers.size === 0) stop();
  };
}

const snapshot = () => maximized;

export function useWindowMaximized(): boolean {
  return useSyncExternalStore(subscribe, snapshot, snapshot);
}
