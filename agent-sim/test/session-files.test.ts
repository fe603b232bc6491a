import * as fs from "node:fs";
import * as path from "node:path";
import { afterEach, describe, expect, it } from "vitest";
import { convertCodex, defaultStores, importStoresFor } from "../src/session-import.ts";
import { SessionStore, SessionTooLarge } from "../src/session-store.ts";
import { makeDirs } from "./agent-process.ts";

let cleanups: (() => void)[] = [];
afterEach(() => {
  for (const c of cleanups) c();
  cleanups = [];
});

describe("where other tools keep their sessions", () => {
  it.each<[string, Record<string, string>, boolean, ReturnType<typeof importStoresFor>]>([
    ["the user's home in a normal run", {}, false, { claude: "/home/u/.claude/projects", codex: "/home/u/.codex/sessions" }],
    [
      "each tool's own variable",
      { CLAUDE_CONFIG_DIR: "/cfg/claude", CODEX_HOME: "/cfg/codex" },
      false,
      { claude: "/cfg/claude/projects", codex: "/cfg/codex/sessions" },
    ],
    ["the samples in fast mode", { CODEX_HOME: "/cfg/codex" }, true, "samples"],
    [
      "a named home, whatever the mode, without the tools' variables",
      { VELDRANE_SIM_IMPORT_HOME: "/tmp/h", CODEX_HOME: "/cfg/codex" },
      true,
      { claude: "/tmp/h/.claude/projects", codex: "/tmp/h/.codex/sessions" },
    ],
  ])("%s", (_name, env, fast, expected) => {
    expect(importStoresFor(env, fast, "/home/u")).toEqual(expected);
  });

  it("ignores blank variables", () => {
    expect(defaultStores("/home/u", { CLAUDE_CONFIG_DIR: "  ", CODEX_HOME: "" })).toEqual({
      claude: "/home/u/.claude/projects",
      codex: "/home/u/.codex/sessions",
    });
  });
});

describe("Codex rollouts", () => {
  const line = (o: unknown) => JSON.stringify(o);
  it("reads wrapped and bare items alike and leaves out the context Codex sends as user messages", () => {
    const user = (text: string) => ({ type: "message", role: "user", content: [{ type: "input_text", text }] });
    const text = [
      line({ type: "response_item", payload: user("<environment_context>\n  <cwd>/w</cwd>\n</environment_context>") }),
      line({ type: "response_item", payload: user("Fix the build") }),
      line({ type: "message", role: "assistant", content: [{ type: "output_text", text: "Done." }] }),
      line(user("<user_instructions>be brief</user_instructions>")),
    ].join("\n");
    expect(convertCodex(text)).toEqual({
      entries: [
        { kind: "user", text: "Fix the build" },
        { kind: "assistant", turn: 1, segments: [{ kind: "text", text: "Done." }] },
      ],
      title: "Fix the build",
    });
  });
});

describe("oversized session files", () => {
  function storeWithBigSession() {
    const dirs = makeDirs();
    cleanups.push(dirs.cleanup);
    const store = new SessionStore(dirs.home, 4096);
    const name = "desktop-202501310945";
    store.create(dirs.workspace, "202501310945", "2025-01-31T09:45:00.000Z");
    store.rename(dirs.workspace, name, "Big one");
    const filler = Array.from({ length: 100 }, (_, i) => JSON.stringify({ kind: "user", text: `message ${i} `.repeat(8) }));
    store.append(dirs.workspace, name, filler.map((l) => JSON.parse(l)));
    const file = store.fileOf(dirs.workspace, name);
    return { store, name, file, workspace: dirs.workspace, before: fs.readFileSync(file, "utf8") };
  }

  it("are listed by their meta line, refuse to load or change, and stay as they were", () => {
    const { store, name, file, workspace, before } = storeWithBigSession();
    expect(fs.statSync(file).size).toBeGreaterThan(4096);
    expect(store.list(workspace)).toEqual([expect.objectContaining({ name, summary: "Big one", messageCount: 0 })]);
    expect(store.load(workspace, name)).toEqual({ kind: "too_large", sizeBytes: Buffer.byteLength(before) });
    expect(() => store.rename(workspace, name, "Other")).toThrow(SessionTooLarge);
    expect(() => store.cutBeforeLastUser(workspace, name)).toThrow(SessionTooLarge);
    expect(fs.readFileSync(file, "utf8")).toBe(before);
    expect(path.basename(file)).toBe(`${name}.jsonl`);
  });
});
