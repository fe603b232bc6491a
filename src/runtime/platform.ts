// The host and page facilities a tab runtime uses, in one place so a test can
// see every call the runtime makes through the bridge.

import { invoke } from "../host/bridge";
import * as dialog from "../host/dialog";
import * as notification from "../host/notification";
import * as opener from "../host/opener";
import * as hostWindow from "../host/window";
import type { NotificationPlatform } from "./notifications";

export interface SaveDialogOptions {
  title: string;
  defaultPath: string;
  filters: { name: string; extensions: string[] }[];
}

export interface FolderDialogOptions {
  title: string;
  defaultPath?: string;
}

export interface OpenFileDialogOptions {
  title: string;
  filters: { name: string; extensions: string[] }[];
}

export interface TabPlatform extends NotificationPlatform {
  /** The chosen path, or null when the user cancelled. */
  saveDialog(options: SaveDialogOptions): Promise<string | null>;
  /** The chosen folder, or null when the user cancelled. */
  pickFolder(options: FolderDialogOptions): Promise<string | null>;
  /** The chosen file, or null when the user cancelled. */
  pickFile(options: OpenFileDialogOptions): Promise<string | null>;
  writeTextFile(path: string, content: string): Promise<void>;
  writeClipboard(text: string): Promise<void>;
  openUrl(url: string): Promise<void>;
}

const asPath = (value: unknown): string | null => (typeof value === "string" && value !== "" ? value : null);

export const hostPlatform: TabPlatform = {
  saveDialog: async (options) => asPath(await dialog.save(options)),
  pickFolder: async (options) => asPath(await dialog.open({ ...options, directory: true, multiple: false })),
  pickFile: async (options) => asPath(await dialog.open({ ...options, directory: false, multiple: false })),
  writeTextFile: async (path, content) => {
    await invoke("write_text_file", { path, content });
  },
  writeClipboard: (text) => navigator.clipboard.writeText(text),
  openUrl: async (url) => {
    await opener.openUrl(url);
  },
  isWindowFocused: async () => (await hostWindow.isFocused()) === true,
  isPermissionGranted: async () => (await notification.isPermissionGranted()) === true,
  requestPermission: () => notification.requestPermission(),
  sendNotification: async ({ title, body }) => {
    await notification.sendNotification({ title, body });
  },
};
