import { isRootCommand, type OutgoingCommand, type RootCommand, type TabCommand } from "./protocol";

/**
 * One command as its wire line. Tab commands put `tabId` first, then `cmd`,
 * then their own fields; the root's commands put `cmd` first, then `tabId`.
 * Fields left undefined are dropped, since an absent value is never sent.
 */
export function serializeCommand(command: OutgoingCommand): string {
  if (isRootCommand(command)) {
    const { cmd, ...rest } = command;
    return JSON.stringify({ cmd, ...rest });
  }
  const { tabId, cmd, ...fields } = command;
  return JSON.stringify({ tabId, cmd, ...fields });
}

/** The wire line of a command sent by the tab `tabId`. */
export function serializeTabCommand(tabId: string, command: TabCommand): string {
  return serializeCommand({ ...command, tabId } as OutgoingCommand);
}

/** The wire line of an application-level command. */
export function serializeRootCommand(command: RootCommand): string {
  return serializeCommand(command);
}
