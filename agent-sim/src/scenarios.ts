import * as fs from "node:fs";
import * as path from "node:path";
import type { PlanStep } from "../../src/protocol.ts";
import {
  defaultAnswer,
  helpText,
  hostileAnswer,
  hostileReasoning,
  hostileToolOutput,
  longAnswer,
  longRichAnswer,
  reasoningText,
} from "./replies.ts";
import { resolveInside } from "./fs-util.ts";
import type { ToolKit } from "./tool-kit.ts";
import { LoopError, type Turn } from "./turn.ts";

export interface ScenarioContext {
  readonly turn: Turn;
  readonly tools: ToolKit;
  readonly workspace: string;
  /** The user's message. */
  readonly text: string;
  /** What followed the keyword, trimmed; empty when nothing did. */
  readonly arg: string;
  remember(text: string): { path: string };
}

type Scenario = (ctx: ScenarioContext) => Promise<void>;

export const DEFAULT_BACKGROUND_COMMAND = 'for i in 1 2 3 4 5 6 7 8 9 10; do echo "tick $i"; sleep 1; done';
const DEMO_FILE = "veldrane-demo.md";
const DEMO_FILE_2 = "veldrane-demo-2.md";
const demoContent = (title: string) => `# ${title}\n\nA file the stand-in agent edits to show diffs.\n\nStatus: draft\nOwner: nobody\n`;

const SCENARIOS: Record<string, Scenario> = {
  help: async ({ turn }) => turn.say(helpText()),

  reasoning: async ({ turn, text }) => {
    await turn.think(reasoningText(text));
    await turn.say("**Short answer:** start from `src/app.ts`, keep the change small, and add a test next to it.\n\n- look before you leap\n- measure, don't guess");
  },

  read_file: async ({ turn, tools, workspace, arg }) => {
    const target = arg || pickReadable(workspace);
    await turn.say(`Let me read \`${target}\`.\n\n`);
    const r = await tools.readFile(target);
    if (!r.ok) return turn.say(`\nI could not read it: ${r.output}`);
    const lines = r.output.split("\n");
    await turn.say(`\n\`${target}\` has ${lines.length} line${lines.length === 1 ? "" : "s"}. It starts with:\n\n\`\`\`\n${lines.slice(0, 5).join("\n")}\n\`\`\``);
  },

  write_file: async ({ turn, tools, arg }) => {
    const target = arg || "veldrane-notes.md";
    await turn.say(`I'll write \`${target}\`.\n\n`);
    const r = await tools.writeFile(target, `# Notes\n\n- written by the stand-in agent\n- safe to delete\n`);
    await turn.say(r.ok ? `\nDone: ${r.output}.` : `\nWriting failed: ${r.output}`);
  },

  edit_file: async ({ turn, tools, workspace, arg }) => {
    const target = arg || DEMO_FILE;
    await ensureDemo(turn, tools, workspace, target, !arg);
    const { oldText, newText } = plannedEdit(workspace, target);
    await turn.say(`Now the edit in \`${target}\`.\n\n`);
    const r = await tools.editFile(target, oldText, newText);
    await turn.say(r.ok ? "\nThe edit is applied; the diff is above." : `\nThe edit failed: ${r.output}`);
  },

  multi_edit: async ({ turn, tools, workspace }) => {
    await ensureDemo(turn, tools, workspace, DEMO_FILE, true);
    await ensureDemo(turn, tools, workspace, DEMO_FILE_2, true);
    await turn.say("Editing both files in one call.\n\n");
    const r = await tools.multiEdit([DEMO_FILE, DEMO_FILE_2].map((p) => ({ path: p, ...plannedEdit(workspace, p) })));
    await turn.say(r.ok ? "\nBoth files are updated." : `\nThe edit failed: ${r.output}`);
  },

  run_command: async ({ turn, tools, arg }) => runAndReport(turn, tools, arg || "ls -la"),

  git_status: async ({ turn, tools }) => runAndReport(turn, tools, "git status"),

  run_background: async ({ turn, tools, arg }) => {
    const command = arg || DEFAULT_BACKGROUND_COMMAND;
    await turn.say("Starting it as a background job.\n\n");
    const r = await tools.runBackground(command);
    await turn.say(r.ok ? `\n${r.output}. Watch it in the jobs panel.` : `\nIt did not start: ${r.output}`);
  },

  outside: async ({ turn, tools, arg }) => {
    const target = arg || (fs.existsSync("/etc/hostname") ? "/etc/hostname" : "/etc/os-release");
    await turn.say(`That file is outside the workspace, so I need your permission to read \`${target}\`.\n\n`);
    const r = await tools.readFile(target);
    await turn.say(r.ok ? `\nIt holds:\n\n\`\`\`\n${r.output.slice(0, 400)}\n\`\`\`` : `\nNo access: ${r.output}`);
  },

  choice: async ({ turn }) => {
    await turn.say("Before I start, one question.\n\n");
    const options = [
      { id: "ts", title: "TypeScript", summary: "strict types, same stack as the interface" },
      { id: "py", title: "Python", summary: "quick to script" },
      { id: "rs", title: "Rust" },
    ];
    const v = await turn.choice("Which language should the helper script use?", options);
    const picked = v.type === "pick" ? options.find((o) => o.id === v.optionId) : undefined;
    await turn.say(picked ? `You picked **${picked.title}**; I'll write it in ${picked.title}.` : "No choice made, so I'll leave things as they are.");
  },

  plan: planScenario,

  warning: async ({ turn }) => {
    await turn.say("Working on it…\n\n");
    turn.warning("Context is 60% full; older turns may be folded soon.", "low");
    turn.warning("Rate limit reached; paused for 2 s before retrying.", "high");
    await turn.say("Done, after a short pause for the rate limit.");
  },

  recoverable_error: async ({ turn }) => {
    await turn.say("Trying the same edit again");
    throw new LoopError("Repeated tool call detected; the loop was stopped and the last call dropped.", true);
  },

  hard_error: async ({ turn }) => {
    await turn.say("Calling the model");
    throw new LoopError("The model provider answered 500 Internal Server Error three times; giving up.", false);
  },

  long: async ({ turn }) => turn.say(longAnswer(), { chunk: 600 }),

  long_rich: async ({ turn }) => turn.say(longRichAnswer(), { chunk: 600 }),

  hostile: async ({ turn }) => {
    await turn.think(hostileReasoning());
    await turn.tool("web_fetch", { url: "http://203.0.113.5/" }, async () => ({ output: hostileToolOutput(), ok: true }));
    await turn.say(hostileAnswer());
  },

  remember: async ({ turn, arg, remember }) => {
    const text = arg || "The user asked to remember this conversation.";
    const r = await turn.tool("memory_write", { scope: "project", text }, async () => ({ output: `saved ${remember(text).path}`, ok: true }));
    await turn.say(`\nSaved to project memory: ${r.output.replace(/^saved /, "")}`);
  },
};

export const KEYWORDS = Object.keys(SCENARIOS);
/** Keywords whose remaining text is their argument. */
const TAKES_ARG = new Set(["read_file", "write_file", "edit_file", "run_command", "run_background", "outside", "remember"]);

/**
 * The scenario a message asks for: the keyword that appears first, as a whole word. "help"
 * counts only as the whole message, so that asking for help in a sentence gets an answer.
 */
export function pickScenario(text: string): { name: string; arg: string } {
  const trimmed = text.trim();
  if (/^\/?help$/i.test(trimmed)) return { name: "help", arg: "" };
  let best: { name: string; at: number; end: number } | undefined;
  for (const name of KEYWORDS) {
    if (name === "help") continue;
    const m = new RegExp(`(^|[^\\w])${name}(?![\\w])`, "i").exec(trimmed);
    if (m && (!best || m.index < best.at)) best = { name, at: m.index, end: m.index + m[0].length };
  }
  if (!best) return { name: "default", arg: "" };
  const arg = TAKES_ARG.has(best.name) ? trimmed.slice(best.end).replace(/^[\s:]+/, "").trim() : "";
  return { name: best.name, arg };
}

export function runScenario(name: string, ctx: ScenarioContext): Promise<void> {
  const scenario = SCENARIOS[name];
  return scenario ? scenario(ctx) : ctx.turn.say(defaultAnswer(ctx.text));
}

async function runAndReport(turn: Turn, tools: ToolKit, command: string): Promise<void> {
  await turn.say(`I'll run \`${command}\` in the workspace.\n\n`);
  const r = await tools.runCommand(command);
  const lines = r.output.split("\n").filter((l) => l.trim() !== "").length;
  await turn.say(r.ok ? `\nThe command succeeded and printed ${lines} line${lines === 1 ? "" : "s"}.` : `\nThe command did not succeed: ${r.output.split("\n").pop()}`);
}

function pickReadable(workspace: string): string {
  for (const name of ["README.md", "package.json"]) if (fs.existsSync(path.join(workspace, name))) return name;
  try {
    const first = fs.readdirSync(workspace, { withFileTypes: true }).find((e) => e.isFile());
    if (first) return first.name;
  } catch {
    /* fall through */
  }
  return "README.md";
}

async function ensureDemo(turn: Turn, tools: ToolKit, workspace: string, file: string, create: boolean): Promise<void> {
  if (!create || fs.existsSync(path.join(workspace, file))) return;
  await turn.say(`\`${file}\` does not exist yet, so I'll create it first.\n\n`);
  await tools.writeFile(file, demoContent(path.basename(file, ".md")));
}

/**
 * The edit made to a file: the demo's status line, or else one comment line appended (an
 * empty text to replace means "append"). Only workspace files are looked at here: a file
 * outside is read by nobody before the user allows it.
 */
function plannedEdit(workspace: string, file: string): { oldText: string; newText: string } {
  const inside = resolveInside(workspace, file);
  let text = "";
  try {
    if (inside) text = fs.readFileSync(inside, "utf8");
  } catch {
    /* the edit tool reports the missing file */
  }
  if (text.includes("Status: draft\n")) return { oldText: "Status: draft\n", newText: "Status: reviewed\nReviewed-by: veldrane\n" };
  return { oldText: "", newText: `${commentFor(file)}\n` };
}

function commentFor(file: string): string {
  const ext = path.extname(file).toLowerCase();
  if ([".ts", ".tsx", ".js", ".jsx", ".c", ".h", ".cpp", ".hpp", ".rs", ".go", ".java", ".kt", ".swift", ".cs"].includes(ext)) return "// edited by veldrane";
  if ([".py", ".sh", ".rb", ".yaml", ".yml", ".toml", ".pl", ".r"].includes(ext)) return "# edited by veldrane";
  if ([".md", ".html", ".xml", ".svg"].includes(ext)) return "<!-- edited by veldrane -->";
  return "edited by veldrane";
}

async function planScenario({ turn }: ScenarioContext): Promise<void> {
  const steps: PlanStep[] = [
    { id: "s1", title: "Survey the project layout", action: "read_file", risk: "low" },
    { id: "s2", title: "Draft the change", action: "edit_file", risk: "med" },
    { id: "s3", title: "Run the test suite", action: "run_command", risk: "med" },
    { id: "s4", title: "Summarize the result", action: "respond", risk: "low" },
  ];
  await turn.say("Here is how I would go about it.\n\n");
  const verdict = await turn.plan(
    "1. Survey the project layout\n2. Draft the change\n3. Run the test suite\n4. Summarize the result",
    "Four steps, one checkpoint after the draft",
    steps,
  );
  if (verdict.type === "cancel") return turn.say("Plan cancelled; nothing was changed.");
  if (verdict.type === "refine") return turn.say("Tell me what to change in the plan and I'll propose a new one.");

  let remaining = steps;
  const doStep = async (step: PlanStep) => {
    await turn.say(`\n**${step.title}** … `);
    const result = `${step.title}: done`;
    await turn.say("done.\n");
    turn.stepCompleted(step.id, result);
    return result;
  };
  await doStep(remaining[0]!);
  const second = await doStep(remaining[1]!);
  const cp = await turn.checkpoint("s2", "Draft ready for review", second, "The draft touches two files.", 2, 4);
  if (cp.type === "stop") {
    turn.planCleared();
    return turn.say("\nStopped after step 2 as you asked.");
  }
  // Continuing hits a constraint that calls for new remaining steps; "revise" asks for them outright.
  const proposed: PlanStep[] = [
    { id: "s3b", title: "Run only the affected tests", action: "run_command", risk: "low" },
    { id: "s3c", title: "Run the full suite overnight", action: "run_background", risk: "high" },
    { id: "s4", title: "Summarize the result", action: "respond", risk: "low" },
  ];
  const rev = await turn.revision(
    cp.type === "revise" ? "You asked to revise the rest of the plan." : "The full suite takes 40 minutes; splitting it keeps the turn short.",
    proposed,
    "Split the test run",
  );
  remaining = rev.type === "accepted" ? proposed : steps.slice(2);
  for (const step of remaining) await doStep(step);
  turn.planCleared();
  await turn.say(`\nAll ${2 + remaining.length} steps are done.`);
}
