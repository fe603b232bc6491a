import * as fs from "node:fs";
import * as path from "node:path";
import type { EditMode, MemoryEntryInfo } from "../../src/protocol.ts";
import type { Skill } from "./skills.ts";

/** Project instruction files read into the prompt, the first one found. */
const INSTRUCTION_FILES = ["AGENTS.md", "CLAUDE.md"];
const MAX_INSTRUCTIONS_CHARS = 16 * 1024;
const MAX_MEMORY_CHARS = 8 * 1024;

const MODE_RULES: Record<EditMode, string> = {
  plan: "plan: files cannot be written until the user approves a plan; propose one with propose_plan before changing anything. Every command needs the user's approval.",
  review: "review: file edits in the workspace are applied directly; every shell command needs the user's approval.",
  auto: "auto: file edits are applied directly; read-only commands run at once, others need the user's approval.",
  yolo: "yolo: edits and commands run without asking.",
};

export interface PromptInputs {
  workspace: string;
  editMode: EditMode;
  /** Today's date as YYYY-MM-DD. */
  today: string;
  memory: MemoryEntryInfo[];
  readMemory(entry: MemoryEntryInfo): string | undefined;
  skills: Skill[];
  /** The summary that stands in for the conversation before it. */
  summary?: string;
}

/** The system prompt of a model call: who the agent is, where it works, and what it knows. */
export function systemPrompt(p: PromptInputs): string {
  const parts = [
    `You are Veldrane, a coding agent working in the user's workspace ${p.workspace} on ${process.platform}. Today is ${p.today}.`,
    "Use the tools to look at and change the workspace: paths are relative to it. Read a file before you edit it, and keep changes small. " +
      "Prefer edit_file with an exact old_string for changes and write_file for new files; run tests and builds with run_command. " +
      "Answer concisely in Markdown; refer to files by their path.",
    `Edit mode ${MODE_RULES[p.editMode]} A call the user rejects returns an error: do not repeat it, ask or take another way.`,
  ];
  const instructions = projectInstructions(p.workspace);
  if (instructions) parts.push(`Project instructions from ${instructions.file}:\n\n${instructions.text}`);
  const memory = memoryText(p);
  if (memory) parts.push(`Long-term memory (save more with memory_write):\n\n${memory}`);
  if (p.skills.length > 0)
    parts.push(`Skills (load one with load_skill when it fits the task):\n${p.skills.map((s) => `- ${s.name}: ${s.description || "(no description)"}`).join("\n")}`);
  if (p.summary) parts.push(`Summary of the earlier conversation:\n\n${p.summary}`);
  return parts.join("\n\n");
}

function projectInstructions(workspace: string): { file: string; text: string } | undefined {
  for (const file of INSTRUCTION_FILES) {
    try {
      const text = fs.readFileSync(path.join(workspace, file), "utf8");
      return { file, text: text.length > MAX_INSTRUCTIONS_CHARS ? `${text.slice(0, MAX_INSTRUCTIONS_CHARS)}\n…(cut)` : text };
    } catch {
      /* not there */
    }
  }
  return undefined;
}

function memoryText(p: PromptInputs): string {
  let out = "";
  for (const entry of p.memory) {
    const body = p.readMemory(entry);
    if (body === undefined) continue;
    const piece = `### ${entry.name} (${entry.scope})\n${body.replace(/^---\n[\s\S]*?\n---\n/, "").trim()}\n\n`;
    if (out.length + piece.length > MAX_MEMORY_CHARS) break;
    out += piece;
  }
  return out.trim();
}
