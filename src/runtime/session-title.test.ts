import { beforeAll, describe, expect, it } from "vitest";
import { setLang } from "../i18n";
import { savedSessionTitle, sessionTitle, workspaceLabel } from "./session-title";
import type { ChatMessage } from "../state";
import type { SessionInfo } from "../protocol";

beforeAll(() => setLang("en"));

const user = (text: string): ChatMessage => ({ kind: "user", text, clientId: "c-1", turn: 1 });
const status: ChatMessage = { kind: "status", text: "hint" };
const session = (name: string, summary?: string): SessionInfo => ({ name, messageCount: 2, mtime: "2025-01-01", summary });

describe("sessionTitle", () => {
  it.each<[string, { currentSession?: string; sessions?: SessionInfo[]; messages?: ChatMessage[] }, string | undefined, string]>([
    [
      "the saved session's summary wins, trimmed",
      { currentSession: "s1", sessions: [session("s1", "  Refactor parser  ")], messages: [user("hello")] },
      "/w/app",
      "Refactor parser",
    ],
    [
      "a blank summary falls to the first user message, white space folded",
      { currentSession: "s1", sessions: [session("s1", "   ")], messages: [status, user("  fix\n\tthe   build "), user("second")] },
      "/w/app",
      "fix the build",
    ],
    ["a long first message is cut at 60 characters", { messages: [user("a".repeat(61))] }, undefined, `${"a".repeat(60)}…`],
    ["exactly 60 characters stay whole", { messages: [user("b".repeat(60))] }, undefined, "b".repeat(60)],
    ["a desktop session name gives its date", { currentSession: "desktop-202503071405-2", messages: [] }, "/w/app", "Session 03-07 14:05"],
    ["another name does not", { currentSession: "desktop-2025", messages: [] }, "/w/app", "app · New session"],
    ["an empty conversation names the workspace", { messages: [] }, "C:\\work\\proj", "proj · New session"],
    ["a workspace path ending in a separator is 'workspace'", { messages: [] }, "/w/app/", "workspace · New session"],
    ["no workspace is Veldrane", { messages: [] }, undefined, "Veldrane · New session"],
    ["a conversation without user text gives the workspace alone", { messages: [status] }, "/w/app", "app"],
  ])("%s", (_, parts, workspace, expected) => {
    const state = { currentSession: parts.currentSession, sessions: parts.sessions ?? [], messages: parts.messages ?? [] };
    expect(sessionTitle(state, workspace)).toBe(expected);
  });

  it("follows the language", () => {
    setLang("de");
    try {
      expect(sessionTitle({ sessions: [], messages: [] }, "/w/app")).toBe("app · Neue Sitzung");
    } finally {
      setLang("en");
    }
  });
});

describe("savedSessionTitle", () => {
  it.each<[SessionInfo, string]>([
    [session("s1", "  Refactor parser "), "Refactor parser"],
    [session("desktop-202503071405", "   "), "Session 03-07 14:05"],
    [session("imported-claude-42"), "imported-claude-42"],
  ])("%o → %j", (info, expected) => {
    expect(savedSessionTitle(info)).toBe(expected);
  });
});

describe("workspaceLabel", () => {
  it.each([
    ["/home/me/project", "project"],
    ["D:\\code\\tool", "tool"],
    ["/", "workspace"],
    ["", "Veldrane"],
    [undefined, "Veldrane"],
  ])("%j → %j", (dir, expected) => {
    expect(workspaceLabel(dir)).toBe(expected);
  });
});
