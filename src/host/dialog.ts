// The open and save dialogs of the system, modal to the window.
import { invoke } from "./bridge";

export interface DialogFilter {
  name: string;
  /** Without the dot: ["png", "jpg"]; matched in any case. */
  extensions: string[];
}

export interface OpenDialogOptions {
  title?: string;
  /** A folder to start in, or a file to preselect. */
  defaultPath?: string;
  /** Choose folders instead of files. */
  directory?: boolean;
  multiple?: boolean;
  filters?: DialogFilter[];
}

export interface SaveDialogOptions {
  title?: string;
  /** A folder, a file name, or a path whose folder exists. */
  defaultPath?: string;
  filters?: DialogFilter[];
}

/** The chosen path (paths with `multiple`), or null when the user cancelled. */
export function open(options: OpenDialogOptions & { multiple: true }): Promise<string[] | null>;
export function open(options?: OpenDialogOptions): Promise<string | null>;
export function open(options: OpenDialogOptions = {}): Promise<string | string[] | null> {
  return invoke<string | string[] | null>("dialog.open", { ...options });
}

/** The chosen path, or null when the user cancelled. */
export function save(options: SaveDialogOptions = {}): Promise<string | null> {
  return invoke<string | null>("dialog.save", { ...options });
}
