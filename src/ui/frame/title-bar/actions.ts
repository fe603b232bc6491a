// Window operations as the frame uses them. A failed operation leaves the
// frame as it is: there is nothing useful to tell the user, and the next
// resize event re-reads the real state anyway.
import * as appWindow from "../../../host/window";

function quietly(operation: () => Promise<unknown>): void {
  operation().catch(() => {});
}

export const minimizeWindow = () => quietly(appWindow.minimize);
export const toggleMaximizeWindow = () => quietly(appWindow.toggleMaximize);
export const closeWindow = () => quietly(appWindow.close);
export const startWindowDrag = () => quietly(appWindow.startDragging);
