import * as fs from "node:fs";
import * as path from "node:path";
import type { SkillInfo } from "../../src/protocol.ts";
import { parseFrontMatter } from "./front-matter.ts";

/** Where a project keeps its skills: one folder per skill holding a SKILL.md. */
export const PROJECT_SKILLS_DIR = path.join(".veldrane", "skills");

export interface Skill extends SkillInfo {
  /** The instructions the skill runs with. */
  body: string;
}

const BUILTIN: Skill[] = [
  {
    name: "explain",
    description: "Explain a file or a concept in the workspace",
    scope: "builtin",
    runAs: "inline",
    path: "builtin:explain",
    body: "Explain the named file or concept clearly, with a short example.",
  },
  {
    name: "review",
    description: "Review the current changes and point out risks",
    scope: "builtin",
    runAs: "inline",
    path: "builtin:review",
    body: "Review the pending changes: correctness first, then tests, then style.",
  },
  {
    name: "test-writer",
    description: "",
    scope: "builtin",
    runAs: "subagent",
    model: "deepseek-v4-flash",
    path: "builtin:test-writer",
    body: "Write focused tests for the named module in an isolated subagent.",
  },
];

/**
 * Skills visible in a workspace: built-in ones, global ones from the data folder and project
 * ones from the workspace. A later scope wins on a name clash: project over global over built-in.
 */
export function listSkills(home: string, workspace: string): Skill[] {
  const byName = new Map<string, Skill>();
  for (const s of [
    ...BUILTIN,
    ...readSkillDir(path.join(home, "skills"), "global"),
    ...readSkillDir(path.join(workspace, PROJECT_SKILLS_DIR), "project"),
  ]) {
    byName.set(s.name, s);
  }
  return [...byName.values()];
}

export function skillInfo(skill: Skill): SkillInfo {
  const { body: _body, ...info } = skill;
  return info;
}

function readSkillDir(dir: string, scope: "global" | "project"): Skill[] {
  let names: string[];
  try {
    names = fs.readdirSync(dir).sort();
  } catch {
    return [];
  }
  const out: Skill[] = [];
  for (const folder of names) {
    const file = path.join(dir, folder, "SKILL.md");
    let text: string;
    try {
      text = fs.readFileSync(file, "utf8");
    } catch {
      continue;
    }
    const { fields, body } = parseFrontMatter(text);
    const name = (fields.name || folder).trim();
    // A skill is invoked as "/name", so the name must be one word.
    if (!/^[A-Za-z0-9][\w.-]*$/.test(name)) continue;
    const skill: Skill = {
      name,
      description: fields.description ?? "",
      scope,
      runAs: fields.runAs === "subagent" ? "subagent" : "inline",
      path: file,
      body,
    };
    if (fields.model) skill.model = fields.model;
    out.push(skill);
  }
  return out;
}
