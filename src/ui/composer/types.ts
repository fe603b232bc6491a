// The records the composer and its popups share with the slash command list.

/** One entry of the slash popup. */
export interface SlashCmd {
  /** The command with its leading "/". */
  cmd: string;
  desc: string;
  run: () => void;
  /** Key hint text shown at the right of the row. */
  kb?: string;
  /** Picking the entry only puts the command into the draft (skills run when sent). */
  insertOnly?: boolean;
}

export type MentionKind = "file" | "dir" | "url" | "agent" | "clip";

/** One row of the @ popup; ".." is the parent entry. */
export interface MentionItem {
  name: string;
  kind: MentionKind;
  /** Second line. */
  desc?: string;
}

/** Decoration above the text area; removing one never edits the draft. */
export interface Chip {
  kind: "at" | "slash";
  label: string;
}

export type PopupState =
  | { kind: "none" }
  | { kind: "slash"; query: string }
  /** `nonce` tags the mention query, so late answers to older ones are ignored. */
  | { kind: "at"; query: string; nonce: number };

export const NO_POPUP: PopupState = { kind: "none" };
