// The web view facility: read-only queries and the web inspector.
import { invoke } from "./bridge";
import type { Position, Size } from "./window";

export const list = () => invoke<{ label: string }[]>("webview.list");
export const position = () => invoke<Position>("webview.position");
export const size = () => invoke<Size>("webview.size");
export const toggleInspector = () => invoke<null>("webview.toggleInspector");
