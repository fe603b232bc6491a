// Which slash commands the popup lists for what follows the "/".
import type { SlashCmd } from "../types";

/**
 * Every command, in order, for an empty query; otherwise those whose name
 * (with its "/") contains the query anywhere, ignoring case.
 */
export function filterSlashCommands(commands: readonly SlashCmd[], query: string): readonly SlashCmd[] {
  if (query === "") return commands;
  const needle = query.toLowerCase();
  return commands.filter((c) => c.cmd.toLowerCase().includes(needle));
}
