// The system's file dialogs are real GTK windows outside the web view, so
// WebDriver cannot reach them: they are driven like a user would, by typing
// into them on the test display (xdotool).
import { execFileSync } from "node:child_process";
import { screenshotDisplay } from "./screenshot";
import { waitFor } from "./wait";

function xdotool(...args: string[]): string {
  return execFileSync("xdotool", args, { encoding: "utf8", timeout: 10_000 }).trim();
}

/** The id of the visible window titled exactly `title`, or "" while there is none. */
function findWindow(title: string): string {
  try {
    return xdotool("search", "--onlyvisible", "--name", `^${title}$`).split("\n")[0] ?? "";
  } catch {
    // xdotool answers "no window" with a failure.
    return "";
  }
}

/**
 * Waits for the dialog titled `title`, types `path` into its location field
 * and accepts it. A folder dialog takes the typed folder itself.
 */
export async function chooseInFileDialog(title: string, path: string): Promise<void> {
  let id = "";
  await waitFor(() => (id = findWindow(title)) !== "", { timeoutMs: 10_000, what: `the "${title}" dialog` });
  // Keys go to the focused window: GTK ignores keys sent to a window directly (synthetic events).
  xdotool("windowactivate", "--sync", id);
  // Ctrl+L opens the location field whatever the dialog shows first.
  xdotool("key", "--clearmodifiers", "ctrl+l");
  xdotool("type", "--delay", "20", path);
  // The location field completes the folder's names in the background; a Return
  // pressed while that is under way is taken by the completion, not the dialog.
  await new Promise((resolve) => setTimeout(resolve, 500));
  xdotool("windowactivate", "--sync", id);
  xdotool("key", "Return");
  await waitFor(() => findWindow(title) === "", { timeoutMs: 10_000, what: `the "${title}" dialog to close` }).catch((e) => {
    screenshotDisplay("file-dialog-left-open");
    throw e;
  });
}

/** Closes the dialog titled `title` without choosing anything. */
export async function cancelFileDialog(title: string): Promise<void> {
  let id = "";
  await waitFor(() => (id = findWindow(title)) !== "", { timeoutMs: 10_000, what: `the "${title}" dialog` });
  xdotool("windowactivate", "--sync", id);
  xdotool("key", "Escape");
  await waitFor(() => findWindow(title) === "", { timeoutMs: 10_000, what: `the "${title}" dialog to close` });
}
