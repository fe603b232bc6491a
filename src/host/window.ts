// The window facility: read-only queries of the one window and the actions of
// the frame the page draws. Sizes and positions are logical pixels. The page
// cannot resize, move or hide the window; those calls do not exist.
import { invoke, listen, type Unlisten } from "./bridge";

export interface Size {
  width: number;
  height: number;
}

export interface Position {
  x: number;
  y: number;
}

export interface Monitor {
  name: string | null;
  position: Position;
  size: Size;
  workArea: { position: Position; size: Size };
  scaleFactor: number;
}

export type Theme = "light" | "dark";

/** Payload of "window:resized": after every size change and maximize/restore. */
export interface ResizedEvent extends Size {
  maximized: boolean;
}

export const title = () => invoke<string>("window.title");
export const theme = () => invoke<Theme>("window.theme");
export const innerSize = () => invoke<Size>("window.innerSize");
export const outerSize = () => invoke<Size>("window.outerSize");
export const innerPosition = () => invoke<Position>("window.innerPosition");
export const outerPosition = () => invoke<Position>("window.outerPosition");
export const scaleFactor = () => invoke<number>("window.scaleFactor");
export const currentMonitor = () => invoke<Monitor | null>("window.currentMonitor");
export const primaryMonitor = () => invoke<Monitor | null>("window.primaryMonitor");
export const availableMonitors = () => invoke<Monitor[]>("window.availableMonitors");
export const cursorPosition = () => invoke<Position>("window.cursorPosition");

export const isMaximized = () => invoke<boolean>("window.isMaximized");
export const isMinimized = () => invoke<boolean>("window.isMinimized");
export const isFullscreen = () => invoke<boolean>("window.isFullscreen");
export const isFocused = () => invoke<boolean>("window.isFocused");
export const isVisible = () => invoke<boolean>("window.isVisible");
export const isEnabled = () => invoke<boolean>("window.isEnabled");
export const isDecorated = () => invoke<boolean>("window.isDecorated");
export const isResizable = () => invoke<boolean>("window.isResizable");
export const isMinimizable = () => invoke<boolean>("window.isMinimizable");
export const isMaximizable = () => invoke<boolean>("window.isMaximizable");
export const isClosable = () => invoke<boolean>("window.isClosable");
export const isAlwaysOnTop = () => invoke<boolean>("window.isAlwaysOnTop");

export const minimize = () => invoke<null>("window.minimize");
export const maximize = () => invoke<null>("window.maximize");
export const unmaximize = () => invoke<null>("window.unmaximize");
export const toggleMaximize = () => invoke<null>("window.toggleMaximize");
/** Closes the window, which ends the application (the agent is stopped first). */
export const close = () => invoke<null>("window.close");
/** Moves the window with the mouse; call it from a mousedown on a drag region. */
export const startDragging = () => invoke<null>("window.startDragging");

export const onResized = (handler: (event: ResizedEvent) => void): Promise<Unlisten> =>
  listen<ResizedEvent>("window:resized", handler);
export const onMoved = (handler: (position: Position) => void): Promise<Unlisten> =>
  listen<Position>("window:moved", handler);
export const onFocusChanged = (handler: (focused: boolean) => void): Promise<Unlisten> =>
  listen<{ focused: boolean }>("window:focus", (event) => handler(event.focused === true));

/** Payload of "window:drop": the local paths of files dropped from other programs. */
export interface FileDropEvent extends Position {
  paths: string[];
}

/** Files from another program are dragged over the window. */
export const onFileDragEnter = (handler: () => void): Promise<Unlisten> => listen("window:drag-enter", () => handler());
/** The drag left the window (also right before a drop). */
export const onFileDragLeave = (handler: () => void): Promise<Unlisten> => listen("window:drag-leave", () => handler());
export const onFileDrop = (handler: (event: FileDropEvent) => void): Promise<Unlisten> =>
  listen<FileDropEvent>("window:drop", (event) =>
    handler({
      paths: Array.isArray(event?.paths) ? event.paths.filter((p): p is string => typeof p === "string") : [],
      x: Number(event?.x) || 0,
      y: Number(event?.y) || 0,
    }),
  );
