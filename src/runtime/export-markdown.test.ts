import { beforeAll, describe, expect, it } from "vitest";
import { defaultExportFilename, formatConversationMarkdown, sanitizeFilename } from "./export-markdown";
import { setLang } from "../i18n";
import type { AssistantSegment, ChatMessage } from "../state";

beforeAll(() => setLang("en"));

const user = (text: string): ChatMessage => ({ kind: "user", text, clientId: "c-1", turn: 1 });
const assistant = (...segments: AssistantSegment[]): ChatMessage => ({
  kind: "assistant",
  turn: 1,
  segments,
  pending: false,
});
const tool = (fields: Partial<Extract<AssistantSegment, { kind: "tool" }>>): AssistantSegment => ({
  kind: "tool",
  callId: "call-1",
  name: "read_file",
  args: "",
  startedAt: 0,
  ...fields,
});

describe("formatConversationMarkdown", () => {
  it("writes a whole conversation with its fixed headings, fences and separators", () => {
    const messages: ChatMessage[] = [
      user("Read the README"),
      assistant(
        { kind: "reasoning", text: "Look first." },
        { kind: "text", text: "Reading it." },
        tool({ args: '{"path":"README.md"}', result: "# Title" }),
        { kind: "text", text: "Done." },
      ),
      { kind: "status", text: "≫ btw\nlunch" },
      { kind: "warning", id: "w-1", text: "slow", severity: "high" },
      { kind: "error", id: "err-1", message: "rate limited" },
    ];
    expect(formatConversationMarkdown(messages, "You")).toBe(
      [
        "### You\n\nRead the README",
        [
          "### Veldrane",
          "<details>\n<summary>Reasoning</summary>\n\nLook first.\n\n</details>",
          "Reading it.",
          '> **Tool · `read_file`**\n\n```json\n{"path":"README.md"}\n```\n\n```\n# Title\n```',
          "Done.",
        ].join("\n\n"),
        "### Error\n\nrate limited",
      ].join("\n\n---\n\n"),
    );
  });

  it.each<[string, ChatMessage[], string]>([
    ["only status and warning messages give nothing", [{ kind: "status", text: "hi" }, { kind: "warning", id: "w", text: "x", severity: "high" }], ""],
    ["an assistant message without segments keeps its heading", [assistant()], "### Veldrane"],
    ["an empty text segment is left out", [assistant({ kind: "text", text: "" }, { kind: "text", text: "kept" })], "### Veldrane\n\nkept"],
    ["a tool without arguments and result is its quoted heading alone", [assistant(tool({ name: "list" }))], "### Veldrane\n\n> **Tool · `list`**"],
    ["a tool with a result but no arguments gets only the plain fence", [assistant(tool({ name: "ls", result: "a\nb" }))], "### Veldrane\n\n> **Tool · `ls`**\n\n```\na\nb\n```"],
  ])("%s", (_, messages, expected) => {
    expect(formatConversationMarkdown(messages, "You")).toBe(expected);
  });

  it("uses the given user label and the current language for the other labels", () => {
    setLang("de");
    try {
      const out = formatConversationMarkdown([user("hallo"), assistant({ kind: "reasoning", text: "r" }, tool({}))], "Sie");
      expect(out.startsWith("### Sie\n\nhallo")).toBe(true);
      expect(out).toContain("<summary>Überlegungen</summary>");
      expect(out).toContain("### Veldrane");
    } finally {
      setLang("en");
    }
  });
});

describe("export file names", () => {
  it.each([
    ["Fix: a/b?", "Fix_ a_b_"],
    ["...", "session"],
    ["", "session"],
    ["..hidden.name", "hidden.name"],
    ['<a>|"b"\\c*', "_a___b__c_"],
    ["tab\there\nnew", "tab_here_new"],
    ["ok name", "ok name"],
  ])("sanitizeFilename(%j) = %j", (name, expected) => {
    expect(sanitizeFilename(name)).toBe(expected);
  });

  it("keeps the first 200 characters without splitting a character", () => {
    expect(sanitizeFilename("x".repeat(250))).toBe("x".repeat(200));
    expect(Array.from(sanitizeFilename("😀".repeat(201)))).toHaveLength(200);
  });

  it.each([
    ["Fix: a/b?", "Fix_ a_b_.md"],
    ["....", "session.md"],
  ])("defaultExportFilename(%j) = %j", (title, expected) => {
    expect(defaultExportFilename(title)).toBe(expected);
  });
});
