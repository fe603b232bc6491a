import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { getLang, setLang } from "../i18n";
import type { SkillInfo } from "../protocol";
import { buildSlashCommands, FEEDBACK_URL, nextLang, type SlashCommandOperations } from "./commands";

type FakeOps = { [K in keyof SlashCommandOperations]: ReturnType<typeof vi.fn> & SlashCommandOperations[K] };

function fakeOps(): FakeOps {
  return {
    setDraft: vi.fn(),
    focusComposer: vi.fn(),
    newChat: vi.fn(),
    clearConversation: vi.fn(),
    abort: vi.fn(),
    copyLastReply: vi.fn(() => true),
    openSettings: vi.fn(),
    applySlashSettings: vi.fn(),
    exportConversation: vi.fn(async () => {}),
    compact: vi.fn(),
    retry: vi.fn(),
    flashToast: vi.fn(),
  };
}

const skill = (name: string, description = "", extra: Partial<SkillInfo> = {}): SkillInfo => ({
  name,
  description,
  scope: "project",
  runAs: "inline",
  path: `/skills/${name}.md`,
  ...extra,
});

function build(skills: SkillInfo[] = [], overrides: { toggleTheme?: () => void; openUrl?: () => Promise<unknown> } = {}) {
  const ops = fakeOps();
  const toggleCurrency = vi.fn();
  const list = buildSlashCommands({ skills, ops, toggleCurrency, ...overrides });
  const run = (cmd: string) => list.find((c) => c.cmd === cmd)!.run();
  return { ops, toggleCurrency, list, run };
}

beforeEach(() => setLang("en"));
afterEach(() => {
  setLang("en");
  delete document.documentElement.dataset.platform;
});

describe("the slash command list", () => {
  it("offers every command in order, skills last in the agent's order", () => {
    const { list } = build([skill("review-pr", "Review a pull request"), skill("deploy")]);
    expect(list.map((c) => c.cmd)).toEqual([
      "/help",
      "/new",
      "/clear",
      "/abort",
      "/copy",
      "/model",
      "/search-engine",
      "/skill",
      "/skills",
      "/model plan",
      "/model review",
      "/model auto",
      "/model yolo",
      "/plan",
      "/plan review",
      "/plan auto",
      "/plan yolo",
      "/effort low",
      "/effort medium",
      "/effort high",
      "/effort max",
      "/theme",
      "/currency",
      "/lang",
      "/export",
      "/feedback",
      "/compact",
      "/retry",
      "/btw",
      "/review-pr",
      "/deploy",
    ]);
    expect(list.filter((c) => c.insertOnly).map((c) => c.cmd)).toEqual(["/review-pr", "/deploy"]);
  });

  it.each([
    ["/help", "Show all commands"],
    ["/plan yolo", "Set mode to yolo"],
    ["/effort max", "Set reasoning effort to max"],
    ["/skills", "List and manage user skills (project + custom + global + builtin)"],
  ])("describes %s as %j", (cmd, desc) => {
    expect(build().list.find((c) => c.cmd === cmd)!.desc).toBe(desc);
  });

  it("describes skills by their trimmed description, else by scope and how they run", () => {
    const { list } = build([skill("a", "  Does A  "), skill("b", "   ", { scope: "global", runAs: "subagent" })]);
    expect(list.at(-2)!.desc).toBe("Does A");
    expect(list.at(-1)!.desc).toBe("Global skill · subagent");
  });

  it("follows the language it is built in", () => {
    setLang("de");
    const german = build().list.find((c) => c.cmd === "/help")!.desc;
    setLang("en");
    expect(german).toBe("Alle Befehle anzeigen");
  });

  it.each([
    ["windows", "Ctrl+N"],
    ["macos", "⌘N"],
  ])("shows the new-chat key on %s as %s, and abort as esc", (platform, kb) => {
    document.documentElement.dataset.platform = platform;
    const { list } = build();
    expect(list.find((c) => c.cmd === "/new")!.kb).toBe(kb);
    expect(list.find((c) => c.cmd === "/abort")!.kb).toBe("esc");
    expect(list.filter((c) => c.kb).map((c) => c.cmd)).toEqual(["/new", "/abort"]);
  });
});

describe("running an entry", () => {
  it.each<[string, string, unknown[]]>([
    ["/new", "newChat", []],
    ["/clear", "clearConversation", []],
    ["/abort", "abort", []],
    ["/copy", "copyLastReply", []],
    ["/model", "openSettings", ["models"]],
    ["/search-engine", "openSettings", ["general"]],
    ["/skill", "openSettings", ["skills"]],
    ["/skills", "openSettings", ["skills"]],
    ["/export", "exportConversation", []],
    ["/compact", "compact", []],
    ["/retry", "retry", []],
    ["/effort max", "applySlashSettings", [{ type: "reasoningEffort", reasoningEffort: "max" }]],
    ["/plan", "applySlashSettings", [{ type: "editMode", editMode: "plan" }]],
    ["/model yolo", "applySlashSettings", [{ type: "editMode", editMode: "yolo" }]],
  ])("%s calls %s", (cmd, op, args) => {
    const { ops, run } = build();
    run(cmd);
    const fn = ops[op as keyof FakeOps];
    expect(fn).toHaveBeenCalledTimes(1);
    expect(fn).toHaveBeenCalledWith(...args);
  });

  it.each([
    ["/help", "/"],
    ["/btw", "/btw "],
  ])("%s puts %j into the draft and focuses the composer", (cmd, draft) => {
    const { ops, run } = build();
    run(cmd);
    expect(ops.setDraft).toHaveBeenCalledWith(draft);
    expect(ops.focusComposer).toHaveBeenCalled();
  });

  it("/theme and /currency flip the window's preferences", () => {
    const toggleTheme = vi.fn();
    const { run, toggleCurrency } = build([], { toggleTheme });
    run("/theme");
    run("/currency");
    expect(toggleTheme).toHaveBeenCalledTimes(1);
    expect(toggleCurrency).toHaveBeenCalledTimes(1);
  });

  it("/lang walks en → zh-CN → de → en and confirms in the new language", () => {
    const seen: string[] = [];
    const toasts: string[] = [];
    for (let i = 0; i < 3; i++) {
      const { ops, run } = build();
      run("/lang");
      seen.push(getLang());
      toasts.push(ops.flashToast.mock.calls[0][0] as string);
    }
    expect(seen).toEqual(["zh-CN", "de", "en"]);
    expect(toasts[0]).toContain("简体中文");
    expect(toasts[1]).toContain("Deutsch");
    expect(toasts[2]).toBe("Switched to English");
    expect(nextLang("de")).toBe("en");
  });

  it("/feedback opens the new-issue page and ignores a browser that fails", async () => {
    const openUrl = vi.fn(() => Promise.reject(new Error("no browser")));
    const { run } = build([], { openUrl });
    expect(() => run("/feedback")).not.toThrow();
    await vi.waitFor(() => expect(openUrl).toHaveBeenCalledWith(FEEDBACK_URL));
    expect(FEEDBACK_URL).toMatch(/^https:\/\/github\.com\/.+\/issues\/new\/choose$/);
  });

  it("a skill entry runs nothing when picked", () => {
    const { ops, list } = build([skill("review-pr")]);
    list.at(-1)!.run();
    for (const fn of Object.values(ops)) expect(fn).not.toHaveBeenCalled();
  });
});
