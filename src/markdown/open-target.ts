// Where clicks on file pills and local links end up: the user's editor, or the
// system's default application. Paths come from agent text, so the default
// application opens a workspace file at once and any other file only after the
// user has confirmed it (the host itself never opens programs or launchers).
// Opening resolves once the host has started the program and rejects with its
// error text.
import { invoke } from "../host/bridge";
import { openPath } from "../host/opener";
import { t } from "../i18n";
import { askToConfirm } from "../ui/common/confirm-dialog";
import { isInsideWorkspace } from "./inside-workspace";
import type { Workspace } from "./workspace";

/** Asks the user whether `path` may be opened; true once they agreed. */
export type ConfirmOpen = (path: string) => Promise<boolean>;

const ABSOLUTE = /^(\/|\\|[A-Za-z]:[\\/])/;

/**
 * The editor takes any path (it shows text); the default application a workspace
 * file, any other after a confirmation. A path that is still relative (no
 * workspace to place it in) goes to the host, which refuses what it cannot place.
 */
export function openRoute(workspace: Workspace, path: string): "editor" | "default" | "confirm" {
  if ((workspace.editor ?? "").trim() !== "") return "editor";
  if (!ABSOLUTE.test(path) || isInsideWorkspace(workspace.dir, path)) return "default";
  return "confirm";
}

/** The question for a file outside the workspace, naming it. */
export const confirmOpenOutside: ConfirmOpen = (path) =>
  askToConfirm({
    title: t("markdown.openOutside.title"),
    message: t("markdown.openOutside.message", { path }),
    confirmLabel: t("markdown.openOutside.open"),
    cancelLabel: t("markdown.openOutside.cancel"),
  });

/**
 * Opens an absolute path in the configured editor at `line`, or with the default
 * application. Resolves to false when the user declined to open it.
 */
export async function openWithEditor(
  workspace: Workspace,
  path: string,
  line: number | null,
  confirm: ConfirmOpen = confirmOpenOutside,
): Promise<boolean> {
  const route = openRoute(workspace, path);
  if (route === "editor") {
    await invoke<void>("open_in_editor", { command: workspace.editor ?? "", path, line });
    return true;
  }
  if (route === "confirm" && !(await confirm(path))) return false;
  await openPath(path);
  return true;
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
