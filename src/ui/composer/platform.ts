// The host facilities the composer uses, in one place so a test can stand in
// for every one of them.
import { bytesToBase64 } from "../../host/base64";
import { invoke, type Unlisten } from "../../host/bridge";
import * as dialog from "../../host/dialog";
import * as hostWindow from "../../host/window";

export interface FilePickOptions {
  defaultPath?: string;
  filters?: dialog.DialogFilter[];
}

export interface FileDragHandlers {
  enter(): void;
  leave(): void;
  drop(paths: string[]): void;
}

export interface ComposerPlatform {
  /** One file from the system's dialog, or null when the user cancelled. */
  pickFile(options: FilePickOptions): Promise<string | null>;
  /** Saves pasted image bytes in the host's folder for pasted images; resolves to the file's path. */
  saveClipboardImage(bytes: Uint8Array, extension: string): Promise<string>;
  /** Follows files dragged onto the window from other programs. */
  listenFileDrags(handlers: FileDragHandlers): Promise<Unlisten>;
}

export const hostComposerPlatform: ComposerPlatform = {
  pickFile: async ({ defaultPath, filters }) => {
    const chosen = await dialog.open({ defaultPath, filters, directory: false, multiple: false });
    return typeof chosen === "string" && chosen !== "" ? chosen : null;
  },
  saveClipboardImage: async (bytes, extension) => {
    const path = await invoke<unknown>("save_clipboard_image", { bytes: bytesToBase64(bytes), extension });
    if (typeof path !== "string" || path === "") throw new Error("save_clipboard_image answered no path");
    return path;
  },
  listenFileDrags: async ({ enter, leave, drop }) => {
    const results = await Promise.allSettled([
      hostWindow.onFileDragEnter(enter),
      hostWindow.onFileDragLeave(leave),
      hostWindow.onFileDrop((event) => drop(event.paths)),
    ]);
    const offs = results.flatMap((r) => (r.status === "fulfilled" ? [r.value] : []));
    const failed = results.find((r) => r.status === "rejected");
    if (failed) {
      // Half a listener would show the veil with no drop to end it.
      offs.forEach((off) => off());
      throw failed.reason;
    }
    return () => offs.forEach((off) => off());
  },
};
