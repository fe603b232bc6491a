// Where clicks on file pills and local links end up: the user's editor or the
// system's default application. Opening resolves once the host has started
// the program and rejects with its error text.
import { invoke } from "../host/bridge";
import { openPath } from "../host/opener";
import type { Workspace } from "./workspace";

/** Opens an absolute path in the configured editor at `line`, or with the default application. */
export function openWithEditor(workspace: Workspace, path: string, line: number | null): Promise<void> {
  const command = workspace.editor ?? "";
  if (command.trim() === "") return openPath(path).then(() => undefined);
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
