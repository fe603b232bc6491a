// Where clicks on file pills and links end up: the user's editor, the
// system's default application or the default browser. Each call resolves
// when the host has started the program and rejects with its error text.
import { invoke } from "../host/bridge";
import type { Workspace } from "./workspace";

export function openUrlInBrowser(url: string): Promise<void> {
  return invoke<void>("opener.openUrl", { url });
}

export function openPathWithDefaultApp(path: string): Promise<void> {
  return invoke<void>("opener.openPath", { path });
}

/** Opens an absolute path in the configured editor at `line`, or with the default application. */
export function openWithEditor(workspace: Workspace, path: string, line: number | null): Promise<void> {
  const command = workspace.editor ?? "";
  if (command.trim() === "") return openPathWithDefaultApp(path);
  return invoke<void>("open_in_editor", { command, path, line });
}

/** Writes text to the clipboard; true when it worked. */
export async function copyText(text: string): Promise<boolean> {
  try {
    await navigator.clipboard.writeText(text);
    return true;
  } catch {
    return false;
  }
}
