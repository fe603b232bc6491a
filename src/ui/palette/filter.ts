// Which commands the palette lists for a query. The lower-cased search text of
// every command is made once per command list, so a keystroke costs one
// substring test per command even with thousands of saved sessions.
import { COMMAND_GROUPS, type Command, type CommandGroup } from "./commands";

/**
 * A group lists at most this many rows: a query that matches thousands of
 * saved sessions shows the first ones (the agent lists the newest first) and
 * the user types on to narrow them down.
 */
export const MAX_GROUP_ROWS = 50;

export interface CommandIndex {
  readonly commands: readonly Command[];
  /** Label and hint, joined by one space and lower-cased, per command. */
  readonly texts: readonly string[];
}

export function indexCommands(commands: readonly Command[]): CommandIndex {
  return {
    commands,
    texts: commands.map((c) => (c.hint ? `${c.label} ${c.hint}` : c.label).toLowerCase()),
  };
}

/**
 * The listed commands in display order (grouped, groups in their fixed order).
 * An empty query lists every command except those found only by typing;
 * otherwise a command is listed when its search text contains the trimmed,
 * lower-cased query.
 */
export function filterCommands(index: CommandIndex, query: string): Command[] {
  const q = query.trim().toLowerCase();
  const byGroup = new Map<CommandGroup, Command[]>();
  const { commands, texts } = index;
  for (let i = 0; i < commands.length; i++) {
    const command = commands[i];
    if (q === "" ? command.searchOnly : !texts[i].includes(q)) continue;
    let rows = byGroup.get(command.group);
    if (!rows) byGroup.set(command.group, (rows = []));
    if (rows.length < MAX_GROUP_ROWS) rows.push(command);
  }
  return COMMAND_GROUPS.flatMap((group) => byGroup.get(group) ?? []);
}

export interface GroupRows {
  group: CommandGroup;
  /** Each row with its position in the listed commands (the highlight counts those). */
  rows: { command: Command; index: number }[];
}

/** The listed commands under their groups; `listed` is already in display order. */
export function groupRows(listed: readonly Command[]): GroupRows[] {
  const out: GroupRows[] = [];
  listed.forEach((command, index) => {
    const last = out[out.length - 1];
    if (last?.group === command.group) last.rows.push({ command, index });
    else out.push({ group: command.group, rows: [{ command, index }] });
  });
  return out;
}
