import type { EditMode } from "../../src/protocol.ts";

export type Decision = "run" | "ask" | "refuse";

/** Read-only commands that the auto mode runs without asking. */
const AUTO_ALLOWLIST = [
  "ls", "pwd", "cat", "head", "tail", "wc", "echo", "grep", "rg", "find", "which", "date", "tree",
  "git status", "git diff", "git log", "git show", "git branch",
];

/**
 * Shell operators that chain, redirect or substitute. A command holding one of them is never
 * matched by a prefix: "ls; rm -rf ~" must not pass as "ls".
 */
const SHELL_OPERATORS = /[;&|<>`$(){}\n\\]/;

/** True when the command is the prefix itself or the prefix followed by arguments. */
export function matchesPrefix(command: string, prefix: string): boolean {
  const c = command.trim().replace(/\s+/g, " ");
  const p = prefix.trim().replace(/\s+/g, " ");
  if (!p || SHELL_OPERATORS.test(c)) return false;
  return c === p || c.startsWith(`${p} `);
}

/**
 * Whether a shell command runs or asks: review and plan ask for every command the user has
 * not always-allowed, auto also runs read-only ones, yolo runs everything. (Plan mode refuses
 * file writes outright; a command is the user's to approve.)
 */
export function commandDecision(mode: EditMode, command: string, userAllowed: readonly string[]): Decision {
  if (mode === "yolo") return "run";
  if (userAllowed.some((p) => matchesPrefix(command, p))) return "run";
  if (mode === "auto" && AUTO_ALLOWLIST.some((p) => matchesPrefix(command, p))) return "run";
  return "ask";
}

/** Writes inside the workspace: refused in plan mode, otherwise done. */
export function writeDecision(mode: EditMode): Decision {
  return mode === "plan" ? "refuse" : "run";
}

/** Access to a path outside the workspace: yolo and always-allowed prefixes pass, all else asks. */
export function outsideDecision(mode: EditMode, intent: "read" | "write", absPath: string, allowed: readonly string[]): Decision {
  if (intent === "write" && mode === "plan") return "refuse";
  if (mode === "yolo") return "run";
  return allowed.some((p) => absPath === p.replace(/\/+$/, "") || absPath.startsWith(p.endsWith("/") ? p : `${p}/`)) ? "run" : "ask";
}
