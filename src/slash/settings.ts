// The settings shortcuts of the slash language: "/plan", "/model yolo",
// "/effort max" and friends change the edit gate or the reasoning effort
// locally instead of reaching the agent as a message.

import type { EditMode, ReasoningEffort } from "../protocol";

export type SlashSettingsCommand =
  | { type: "editMode"; editMode: EditMode }
  | { type: "reasoningEffort"; reasoningEffort: ReasoningEffort };

export interface SlashSettingsDescriptor {
  /** The command text as the slash list shows it, e.g. "/effort max". */
  cmd: string;
  action: SlashSettingsCommand;
}

export const SLASH_EDIT_MODES: readonly EditMode[] = ["plan", "review", "auto", "yolo"];
export const SLASH_REASONING_EFFORTS: readonly ReasoningEffort[] = ["low", "medium", "high", "max"];

const editMode = (mode: EditMode): SlashSettingsCommand => ({ type: "editMode", editMode: mode });
const effort = (value: ReasoningEffort): SlashSettingsCommand => ({
  type: "reasoningEffort",
  reasoningEffort: value,
});

/** The twelve entries the slash list offers, in the order it shows them. */
export function buildSlashSettingsDescriptors(): SlashSettingsDescriptor[] {
  return [
    ...SLASH_EDIT_MODES.map((mode) => ({ cmd: `/model ${mode}`, action: editMode(mode) })),
    { cmd: "/plan", action: editMode("plan") },
    ...SLASH_EDIT_MODES.filter((mode) => mode !== "plan").map((mode) => ({
      cmd: `/plan ${mode}`,
      action: editMode(mode),
    })),
    ...SLASH_REASONING_EFFORTS.map((value) => ({ cmd: `/effort ${value}`, action: effort(value) })),
  ];
}

// A name, then at most one argument word on the same line: a second word or a
// line break makes the text an ordinary message.
const SETTINGS_SHAPE = /^\/([A-Za-z0-9_-]+)(?:[^\S\r\n]+([^\s]+))?$/;

function isEditMode(word: string): word is EditMode {
  return (SLASH_EDIT_MODES as readonly string[]).includes(word);
}

function isEffort(word: string): word is ReasoningEffort {
  return (SLASH_REASONING_EFFORTS as readonly string[]).includes(word);
}

/**
 * The settings command a sent text stands for, in any letter case, or null.
 * Accepts more than the list offers ("/mode auto", "/PLAN REVIEW").
 */
export function parseSlashSettingsCommand(text: string): SlashSettingsCommand | null {
  const match = SETTINGS_SHAPE.exec(text.trim());
  if (!match) return null;
  const name = match[1].toLowerCase();
  const arg = match[2]?.toLowerCase();
  if (name === "effort") return arg !== undefined && isEffort(arg) ? effort(arg) : null;
  if (name === "plan" && arg === undefined) return editMode("plan");
  if ((name === "model" || name === "mode" || name === "plan") && arg !== undefined && isEditMode(arg)) {
    return editMode(arg);
  }
  return null;
}
