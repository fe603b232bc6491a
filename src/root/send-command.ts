// Commands to the agent are fire-and-forget: the local state already shows
// the user's intent, so a failed delivery is only logged.

import { invoke } from "../host/bridge";
import type { RootCommand, TabCommand } from "../protocol";
import { serializeRootCommand, serializeTabCommand } from "../protocol-serialize";

/** Writes one line to the agent's standard input through the host. */
export function sendLine(line: string): Promise<unknown> {
  return invoke("rpc_send", { line });
}

/** Sends a command of the tab `tabId`; a failure is logged as "<cmd> failed". */
export function sendTabCommand(tabId: string, command: TabCommand): void {
  sendLine(serializeTabCommand(tabId, command)).catch((error: unknown) => {
    console.error(`${command.cmd} failed`, error);
  });
}

/**
 * Sends an application-level command. A failed `tab_activate` is ignored: the
 * agent only uses it to pick the focused tab at its next start.
 */
export function sendRootCommand(command: RootCommand): void {
  sendLine(serializeRootCommand(command)).catch((error: unknown) => {
    if (command.cmd !== "tab_activate") console.error(`${command.cmd} failed`, error);
  });
}
