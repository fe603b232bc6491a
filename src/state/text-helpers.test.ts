import { describe, expect, it } from "vitest";
import { appendTextSegment } from "./append-text-segment";
import { fallbackSkillDesc } from "./fallback-skill-desc";
import { nextMessageTurn } from "./next-message-turn";
import { sanitizeSettingsPatch } from "./sanitize-settings-patch";
import { assistant, tool, user } from "../test-support/state-fixtures";
import type { AssistantSegment, ChatMessage } from "./types";

describe("appendTextSegment", () => {
  const text = (t: string): AssistantSegment => ({ kind: "text", text: t });
  const reasoning = (t: string): AssistantSegment => ({ kind: "reasoning", text: t });

  it.each<[string, AssistantSegment[], "text" | "reasoning", string, AssistantSegment[]]>([
    ["starts a segment in an empty message", [], "text", "a", [text("a")]],
    ["joins the last segment of the same kind", [text("a")], "text", "b", [text("ab")]],
    ["never joins reasoning into answer text", [text("a")], "reasoning", "r", [text("a"), reasoning("r")]],
    ["never joins text across a tool call", [text("a"), tool("c")], "text", "b", [text("a"), tool("c"), text("b")]],
    ["only the last segment is joined", [text("a"), reasoning("r")], "text", "b", [text("a"), reasoning("r"), text("b")]],
  ])("%s", (_name, segments, kind, piece, expected) => {
    expect(appendTextSegment(segments, kind, piece)).toEqual(expected);
  });

  it("keeps the earlier segments by identity and leaves its input alone", () => {
    const first = tool("c");
    const segments = [first, text("a")];
    const next = appendTextSegment(segments, "text", "b");
    expect(next[0]).toBe(first);
    expect(segments[1]).toEqual(text("a"));
  });
});

describe("nextMessageTurn", () => {
  it.each<[string, ChatMessage[], number]>([
    ["no messages", [], 1],
    ["highest of users and answers", [user(2), assistant(5), user(3)], 6],
    [
      "status, warning and error items do not count",
      [{ kind: "status", text: "s" }, { kind: "error", message: "e", id: "e" }, { kind: "warning", id: "w", text: "", severity: "high" }],
      1,
    ],
  ])("%s", (_name, messages, expected) => {
    expect(nextMessageTurn(messages)).toBe(expected);
  });
});

describe("fallbackSkillDesc", () => {
  it.each<["builtin" | "global" | "project", "inline" | "subagent", string]>([
    ["builtin", "inline", "Builtin skill · inline"],
    ["global", "subagent", "Global skill · subagent"],
    ["project", "inline", "Project skill · inline"],
    ["weird" as "project", "other" as "inline", "Project skill · inline"],
  ])("%s / %s", (scope, runAs, expected) => {
    expect(fallbackSkillDesc({ scope, runAs })).toBe(expected);
  });
});

describe("sanitizeSettingsPatch", () => {
  it("drops every search key, turns a null endpoint into absent and copies the rest", () => {
    const clean = sanitizeSettingsPatch({
      metasoApiKey: "a",
      tavilyApiKey: "b",
      perplexityApiKey: null,
      exaApiKey: "d",
      braveApiKey: "e",
      ollamaApiKey: "f",
      webSearchEndpoint: null,
      budgetUsd: null,
      model: "m",
    });
    expect(clean).toEqual({ webSearchEndpoint: undefined, budgetUsd: null, model: "m" });
    expect("webSearchEndpoint" in clean).toBe(true);
  });

  it("keeps a string endpoint", () => {
    expect(sanitizeSettingsPatch({ webSearchEndpoint: "http://x" })).toEqual({ webSearchEndpoint: "http://x" });
  });
});
