// What a sent text means: the slash language is interpreted at send time, so a
// queued "/plan" applies when it leaves the queue, not when it was typed.

import type { SkillInfo } from "../protocol";
import { parseSlashSettingsCommand, type SlashSettingsCommand } from "../slash/settings";
import type { SettingsPage } from "./ui-state";

export type SendIntent =
  | { kind: "settings"; command: SlashSettingsCommand }
  /** "/btw" without a question: show how it is used. */
  | { kind: "btw_usage" }
  | { kind: "btw"; question: string }
  | { kind: "open_settings"; page: SettingsPage }
  | { kind: "skill"; skill: SkillInfo; args: string }
  | { kind: "message" };

const SIDE_QUESTION = /^\/btw(?:\s+([\s\S]*))?$/;
// A name and, on the same line, whatever follows it.
const NAMED_COMMAND = /^\/([A-Za-z0-9_-]+)(?:[^\S\r\n]+([^\r\n]*))?$/;

const SETTINGS_PAGE_NAMES: Readonly<Record<string, SettingsPage>> = {
  "search-engine": "general",
  se: "general",
  skill: "skills",
  skills: "skills",
};

/** The meaning of `text`, which the caller has trimmed and found not empty. */
export function interpretSend(text: string, skills: readonly SkillInfo[]): SendIntent {
  const settings = parseSlashSettingsCommand(text);
  if (settings) return { kind: "settings", command: settings };

  const side = SIDE_QUESTION.exec(text);
  if (side) {
    const question = (side[1] ?? "").trim();
    return question === "" ? { kind: "btw_usage" } : { kind: "btw", question };
  }

  const named = NAMED_COMMAND.exec(text);
  if (named) {
    const name = named[1];
    if (Object.hasOwn(SETTINGS_PAGE_NAMES, name)) return { kind: "open_settings", page: SETTINGS_PAGE_NAMES[name] };
    const skill = skills.find((s) => s.name === name);
    if (skill) return { kind: "skill", skill, args: (named[2] ?? "").trim() };
  }
  return { kind: "message" };
}
