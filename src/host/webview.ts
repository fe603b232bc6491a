// The web view facility: read-only queries, the web inspector, and a full collection of the page's garbage.
import { invoke } from "./bridge";
import type { Position, Size } from "./window";

export const list = () => invoke<{ label: string }[]>("webview.list");
export const position = () => invoke<Position>("webview.position");
export const size = () => invoke<Size>("webview.size");
export const toggleInspector = () => invoke<null>("webview.toggleInspector");
export const collectGarbage = () => invoke<null>("webview.collectGarbage");
