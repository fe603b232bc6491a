import { execFile } from "node:child_process";
import * as fs from "node:fs";
import type { ChoiceOption, PlanStep } from "../../src/protocol.ts";
import { resolveInside } from "./fs-util.ts";
import type { McpHub } from "./mcp-hub.ts";
import type { ToolSpec } from "./model-client.ts";
import type { Skill } from "./skills.ts";
import type { EditRequest, ToolKit } from "./tool-kit.ts";
import { TurnAborted, type ToolOutcome, type Turn } from "./turn.ts";

/** The most of one tool result that the model (and the interface) is given. */
export const MAX_TOOL_RESULT_CHARS = 64 * 1024;
const MAX_LISTED_ENTRIES = 500;

/** The plan the user approved, kept by the tab across turns. */
export interface AgentPlan {
  steps: PlanStep[];
  completed: string[];
}

/** What the model's tools need from the tab besides the tool kit. */
export interface ModelToolHost {
  readonly turn: Turn;
  readonly kit: ToolKit;
  readonly workspace: string;
  readonly mcp?: Pick<McpHub, "tools" | "call">;
  skills(): Skill[];
  remember(text: string): { path: string };
  plan: AgentPlan | undefined;
}

class BadArguments extends Error {}

type Args = Record<string, unknown>;
type Handler = (args: Args, host: ModelToolHost) => Promise<ToolOutcome>;

interface BuiltinTool {
  description: string;
  parameters: Record<string, unknown>;
  run: Handler;
}

const str = (description: string) => ({ type: "string", description });
const object = (properties: Record<string, unknown>, required: string[]) => ({ type: "object", properties, required, additionalProperties: false });
const stepSchema = object(
  {
    id: str("short unique id, e.g. s1"),
    title: str("what the step does"),
    action: str("the tool or action it uses"),
    risk: { type: "string", enum: ["low", "med", "high"] },
  },
  ["id", "title", "action"],
);
const editSchema = object(
  { path: str("file path, relative to the workspace"), old_string: str("exact text to replace; empty to append"), new_string: str("replacement text") },
  ["path", "old_string", "new_string"],
);

/**
 * The tools the model is offered. Their names and the argument fields `path`, `content`,
 * `edits` and `command` are the ones the interface reads to draw its cards, so they must
 * stay as they are.
 */
const BUILTIN: Record<string, BuiltinTool> = {
  read_file: {
    description: "Read a text file. Paths are relative to the workspace; reading outside it asks the user.",
    parameters: object({ path: str("file path") }, ["path"]),
    run: (a, h) => h.kit.read(text(a, "path")),
  },
  list_dir: {
    description: "List the entries of a folder (folders end in /). Defaults to the workspace root.",
    parameters: object({ path: str("folder path; empty for the workspace root") }, []),
    run: async (a, h) => listDir(h, optionalText(a, "path") || "."),
  },
  write_file: {
    description: "Create or overwrite a file with the given content.",
    parameters: object({ path: str("file path"), content: str("the whole new content") }, ["path", "content"]),
    run: (a, h) => h.kit.write(text(a, "path"), text(a, "content")),
  },
  edit_file: {
    description: "Replace the first occurrence of old_string in a file by new_string (an empty old_string appends). Read the file first; old_string must match exactly.",
    parameters: editSchema,
    run: (a, h) => h.kit.edit(text(a, "path"), text(a, "old_string"), text(a, "new_string")),
  },
  multi_edit: {
    description: "Several edits, in one or more files, applied in order; stops at the first that fails.",
    parameters: object({ edits: { type: "array", items: editSchema, minItems: 1 } }, ["edits"]),
    run: (a, h) => h.kit.editMany(edits(a)),
  },
  run_command: {
    description: "Run a shell command (/bin/sh) in the workspace and return its output. The user may be asked to approve it.",
    parameters: object({ command: str("the command line") }, ["command"]),
    run: (a, h) => h.kit.command(text(a, "command", true)),
  },
  run_background: {
    description: "Start a long-running shell command as a background job (servers, watchers). The user may be asked to approve it.",
    parameters: object({ command: str("the command line") }, ["command"]),
    run: (a, h) => h.kit.background(text(a, "command", true)),
  },
  git_status: {
    description: "Show the git branch and the changed files of the workspace.",
    parameters: object({}, []),
    run: (_a, h) => gitStatus(h.workspace, h.turn.signal),
  },
  memory_write: {
    description: "Save a note to the project's long-term memory, for later conversations.",
    parameters: object({ text: str("the note") }, ["text"]),
    run: async (a, h) => ({ output: `saved ${h.remember(text(a, "text", true)).path}`, ok: true }),
  },
  load_skill: {
    description: "Load the instructions of one of the listed skills.",
    parameters: object({ name: str("the skill's name") }, ["name"]),
    run: async (a, h) => {
      const name = text(a, "name", true).replace(/^\//, "");
      const skill = h.skills().find((s) => s.name === name);
      return skill ? { output: skill.body, ok: true } : { output: `no skill named "${name}"`, ok: false };
    },
  },
  ask_choice: {
    description: "Ask the user to pick one of a few options, when their preference decides how to go on.",
    parameters: object(
      { question: str("the question"), options: { type: "array", minItems: 2, items: object({ id: str("option id"), title: str("short label"), summary: str("one line") }, ["id", "title"]) } },
      ["question", "options"],
    ),
    run: askChoice,
  },
  propose_plan: {
    description: "Propose a plan of steps for the user to approve before doing larger work. Required before writing files in plan mode.",
    parameters: object({ plan: str("the plan as a numbered list"), summary: str("one line"), steps: { type: "array", minItems: 1, items: stepSchema } }, ["plan", "steps"]),
    run: proposePlan,
  },
  complete_step: {
    description: "Report a step of the approved plan as done. With checkpoint true, wait for the user before the next step.",
    parameters: object({ stepId: str("the step's id"), result: str("what the step achieved"), checkpoint: { type: "boolean" }, notes: str("anything the user should know") }, ["stepId", "result"]),
    run: completeStep,
  },
  revise_plan: {
    description: "Propose new remaining steps for the approved plan when it no longer fits.",
    parameters: object({ reason: str("why"), remainingSteps: { type: "array", minItems: 1, items: stepSchema }, summary: str("one line") }, ["reason", "remainingSteps"]),
    run: revisePlan,
  },
  finish_plan: {
    description: "End the approved plan, done or abandoned.",
    parameters: object({}, []),
    run: async (_a, h) => {
      if (!h.plan) return { output: "no plan is running", ok: false };
      h.plan = undefined;
      h.turn.planCleared();
      return { output: "the plan has ended", ok: true };
    },
  },
};

/** Every tool the model may call now: the built-in ones and those of connected MCP servers. */
export function toolSpecs(mcp: ModelToolHost["mcp"]): ToolSpec[] {
  const specs: ToolSpec[] = Object.entries(BUILTIN).map(([name, t]) => ({
    type: "function",
    function: { name, description: t.description, parameters: t.parameters },
  }));
  for (const t of mcp?.tools() ?? []) {
    specs.push({
      type: "function",
      function: { name: t.qualified, description: `${t.description} (MCP server ${t.server})`.trim(), parameters: t.inputSchema },
    });
  }
  return specs;
}

/**
 * Runs one call of the model. Arguments that do not parse, a tool that does not exist and
 * arguments of the wrong shape are answered as failed calls, which the model reads and can
 * correct; nothing is run for them.
 */
export async function callTool(host: ModelToolHost, name: string, argsText: string): Promise<ToolOutcome> {
  let args: unknown;
  try {
    args = argsText.trim() === "" ? {} : JSON.parse(argsText);
  } catch (err) {
    return { output: `the arguments are not valid JSON (${(err as Error).message}); nothing was run`, ok: false };
  }
  if (typeof args !== "object" || args === null || Array.isArray(args)) return { output: "the arguments must be a JSON object; nothing was run", ok: false };
  const builtin = BUILTIN[name];
  if (builtin) {
    try {
      return await builtin.run(args as Args, host);
    } catch (err) {
      if (err instanceof BadArguments) return { output: `bad arguments for ${name}: ${err.message}; nothing was run`, ok: false };
      throw err;
    }
  }
  if (host.mcp?.tools().some((t) => t.qualified === name)) {
    const outcome = await host.mcp.call(name, args as Args, host.turn.signal);
    if (host.turn.signal.aborted) throw new TurnAborted();
    return outcome;
  }
  return { output: `there is no tool named "${name}"; use one of the tools offered`, ok: false };
}

/** A result cut to what the model is given, saying how much was left out. */
export function capResult(output: string): string {
  if (output.length <= MAX_TOOL_RESULT_CHARS) return output;
  return `${output.slice(0, MAX_TOOL_RESULT_CHARS)}\n…(${output.length - MAX_TOOL_RESULT_CHARS} more characters cut)`;
}

// ---- argument readers -------------------------------------------------------------

function text(a: Args, field: string, nonEmpty = false): string {
  const v = a[field];
  if (typeof v !== "string") throw new BadArguments(`"${field}" must be a string`);
  if (nonEmpty && v.trim() === "") throw new BadArguments(`"${field}" must not be empty`);
  return v;
}

function optionalText(a: Args, field: string): string | undefined {
  return a[field] === undefined || a[field] === null ? undefined : text(a, field);
}

function list(a: Args, field: string): Args[] {
  const v = a[field];
  if (!Array.isArray(v) || v.length === 0 || v.some((x) => typeof x !== "object" || x === null || Array.isArray(x)))
    throw new BadArguments(`"${field}" must be a non-empty list of objects`);
  return v as Args[];
}

function edits(a: Args): EditRequest[] {
  return list(a, "edits").map((e) => ({ path: text(e, "path", true), oldText: text(e, "old_string"), newText: text(e, "new_string") }));
}

function steps(a: Args, field: string): PlanStep[] {
  const seen = new Set<string>();
  return list(a, field).map((s) => {
    const step: PlanStep = { id: text(s, "id", true), title: text(s, "title", true), action: optionalText(s, "action") ?? "" };
    if (seen.has(step.id)) throw new BadArguments(`step id "${step.id}" is used twice`);
    seen.add(step.id);
    if (s.risk === "low" || s.risk === "med" || s.risk === "high") step.risk = s.risk;
    return step;
  });
}

// ---- tools that are more than a tool kit call ---------------------------------------

async function listDir(h: ModelToolHost, p: string): Promise<ToolOutcome> {
  const abs = resolveInside(h.workspace, p);
  // Listing outside the workspace goes through read_file's permission instead.
  if (!abs) return { output: `${p} is outside the workspace`, ok: false };
  try {
    const entries = fs.readdirSync(abs, { withFileTypes: true }).sort((x, y) => x.name.localeCompare(y.name));
    const names = entries.slice(0, MAX_LISTED_ENTRIES).map((e) => (e.isDirectory() ? `${e.name}/` : e.name));
    if (entries.length > MAX_LISTED_ENTRIES) names.push(`…(${entries.length - MAX_LISTED_ENTRIES} more)`);
    return { output: names.join("\n") || "(empty)", ok: true };
  } catch (err) {
    const code = (err as NodeJS.ErrnoException).code;
    return { output: code === "ENOENT" ? `${p}: no such folder` : code === "ENOTDIR" ? `${p} is not a folder` : `${p}: ${(err as Error).message}`, ok: false };
  }
}

function gitStatus(cwd: string, signal: AbortSignal): Promise<ToolOutcome> {
  return new Promise((resolve) => {
    // A repository's own fsmonitor hook would run a program of its choosing: switched off.
    execFile(
      "git",
      ["-c", "core.fsmonitor=false", "status", "--short", "--branch"],
      { cwd, signal, timeout: 15_000, maxBuffer: 4 * 1024 * 1024, env: { ...process.env, VELDRANE_SIM_API_KEY: undefined, GIT_TERMINAL_PROMPT: "0" } },
      (err, stdout, stderr) => {
        if (err) resolve({ output: (stderr || err.message).trim(), ok: false });
        else resolve({ output: stdout.trim() || "(clean)", ok: true });
      },
    );
  });
}

async function askChoice(a: Args, h: ModelToolHost): Promise<ToolOutcome> {
  const question = text(a, "question", true);
  const options: ChoiceOption[] = list(a, "options").map((o) => {
    const option: ChoiceOption = { id: text(o, "id", true), title: text(o, "title", true) };
    const summary = optionalText(o, "summary");
    if (summary) option.summary = summary;
    return option;
  });
  const v = await h.turn.choice(question, options);
  const picked = v.type === "pick" ? options.find((o) => o.id === v.optionId) : undefined;
  return picked ? { output: `the user picked "${picked.id}": ${picked.title}`, ok: true } : { output: "the user cancelled the choice", ok: true };
}

async function proposePlan(a: Args, h: ModelToolHost): Promise<ToolOutcome> {
  const planSteps = steps(a, "steps");
  const v = await h.turn.plan(text(a, "plan", true), optionalText(a, "summary") ?? "", planSteps);
  if (v.type === "approve") {
    h.plan = { steps: planSteps, completed: [] };
    return { output: "approved: carry out the steps in order and report each with complete_step", ok: true };
  }
  if (v.type === "refine") return { output: "the user wants the plan refined: ask what to change, then propose a new plan", ok: true };
  return { output: "the user cancelled the plan: do not carry it out", ok: true };
}

async function completeStep(a: Args, h: ModelToolHost): Promise<ToolOutcome> {
  const plan = h.plan;
  if (!plan) return { output: "no plan is running; propose one first", ok: false };
  const stepId = text(a, "stepId", true);
  const step = plan.steps.find((s) => s.id === stepId);
  if (!step) return { output: `the plan has no step "${stepId}"`, ok: false };
  const result = text(a, "result");
  if (!plan.completed.includes(stepId)) plan.completed.push(stepId);
  h.turn.stepCompleted(stepId, result);
  if (a.checkpoint !== true) return { output: `step ${stepId} recorded (${plan.completed.length}/${plan.steps.length})`, ok: true };
  const v = await h.turn.checkpoint(stepId, step.title, result, optionalText(a, "notes") ?? "", plan.completed.length, plan.steps.length);
  if (v.type === "continue") return { output: "the user says: continue with the next step", ok: true };
  if (v.type === "revise") return { output: "the user wants the rest of the plan revised: propose new remaining steps with revise_plan", ok: true };
  h.plan = undefined;
  h.turn.planCleared();
  return { output: "the user stopped the plan: do not carry out further steps", ok: true };
}

async function revisePlan(a: Args, h: ModelToolHost): Promise<ToolOutcome> {
  const plan = h.plan;
  if (!plan) return { output: "no plan is running; propose one first", ok: false };
  const remaining = steps(a, "remainingSteps");
  const v = await h.turn.revision(text(a, "reason", true), remaining, optionalText(a, "summary") ?? "");
  if (v.type !== "accepted") return { output: "the user kept the original plan", ok: true };
  const done = plan.steps.filter((s) => plan.completed.includes(s.id));
  h.plan = { steps: [...done, ...remaining.filter((s) => !plan.completed.includes(s.id))], completed: plan.completed };
  return { output: "accepted: carry out the new remaining steps", ok: true };
}
