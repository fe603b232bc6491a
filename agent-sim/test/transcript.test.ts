import * as fs from "node:fs";
import * as path from "node:path";
import { fileURLToPath } from "node:url";
import { afterEach, expect, it } from "vitest";
import { AgentProcess, makeDirs, type Event } from "./agent-process.ts";

/**
 * Whole turns replayed against recorded transcripts. Each fixture line is a command sent
 * ({"send": …}) or an event expected ({"expect": …}); after each command exactly the events
 * up to the next command must arrive, in order. The fast mode makes every figure stable;
 * only the temporary workspace path and file times become placeholders.
 * UPDATE_FIXTURES=1 records them again (review the diff before committing it); without it a
 * missing fixture fails.
 */

const FIXTURES = path.join(path.dirname(fileURLToPath(import.meta.url)), "fixtures");

type Step = { send: Record<string, unknown> } | { expect: Event };

let cleanups: (() => void)[] = [];
afterEach(() => {
  for (const c of cleanups) c();
  cleanups = [];
});

async function startFresh(): Promise<{ a: AgentProcess; workspace: string }> {
  const dirs = makeDirs();
  const a = new AgentProcess({ home: dirs.home, workspace: dirs.workspace });
  cleanups.push(() => {
    a.kill();
    dirs.cleanup();
  });
  await a.ready();
  return { a, workspace: dirs.workspace };
}

function normalize(event: Event, workspace: string): Event {
  const text = JSON.stringify(event)
    .split(workspace)
    .join("<workspace>")
    .replace(/"mtime":"[^"]+"/g, '"mtime":"<mtime>"');
  return JSON.parse(text);
}

/** A client waits for one of these before its next command. */
const STEP_END = new Set(["$confirm_required", "$path_access_required", "$turn_complete"]);
const SETTLE_MS = 200;

async function record(sends: Record<string, unknown>[]): Promise<Step[]> {
  const { a, workspace } = await startFresh();
  const steps: Step[] = [];
  for (const send of sends) {
    const m = a.mark();
    a.send(send);
    steps.push({ send });
    await a.waitFor((e) => STEP_END.has(e.type), m);
    for (const e of a.since(m)) steps.push({ expect: normalize(e, workspace) });
  }
  return steps;
}

const userInput = (text: string) => ({ tabId: "tab-1", cmd: "user_input", text });

it.each([
  ["run-command-approved.jsonl", [userInput("run_command echo hello from the agent"), { tabId: "tab-1", cmd: "confirm_response", id: 1, response: { type: "run_once" } }]],
  ["run-command-denied.jsonl", [userInput("run_command rm -rf build"), { tabId: "tab-1", cmd: "confirm_response", id: 1, response: { type: "deny" } }]],
  ["edit-file.jsonl", [userInput("edit_file")]],
])("replays %s", async (file, sends) => {
  const fixture = path.join(FIXTURES, file);
  if (process.env.UPDATE_FIXTURES === "1") {
    const steps = await record(sends);
    fs.mkdirSync(FIXTURES, { recursive: true });
    fs.writeFileSync(fixture, steps.map((s) => JSON.stringify(s)).join("\n") + "\n");
  }
  if (!fs.existsSync(fixture)) throw new Error(`fixture ${file} is missing: record it with UPDATE_FIXTURES=1`);
  const steps = fs.readFileSync(fixture, "utf8").trim().split("\n").map((l) => JSON.parse(l) as Step);
  const { a, workspace } = await startFresh();
  for (let i = 0; i < steps.length; ) {
    const step = steps[i++]!;
    if (!("send" in step)) throw new Error(`fixture ${file}: an expected event before any command`);
    const expected: Event[] = [];
    while (i < steps.length && "expect" in steps[i]!) expected.push((steps[i++] as { expect: Event }).expect);
    const m = a.mark();
    a.send(step.send);
    await a.waitFor((e) => STEP_END.has(e.type), m);
    // Anything the agent adds after the step's last event must show up as extra.
    await new Promise((resolve) => setTimeout(resolve, SETTLE_MS));
    expect(a.since(m).map((e) => normalize(e, workspace))).toEqual(expected);
  }
});
