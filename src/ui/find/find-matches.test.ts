import { describe, expect, it } from "vitest";
import { COMPACTION_SUMMARY_MARKER } from "../../../packages/core-utils/src/compaction";
import type { AssistantSegment, ChatMessage } from "../../state";
import { findMatches, firstMatchFrom, foldCase, occurrences, stepMatch, type FindMatch } from "./find-matches";

const user = (text: string, turn = 1): ChatMessage => ({ kind: "user", text, turn, clientId: `c${turn}` });
const answer = (...segments: AssistantSegment[]): ChatMessage => ({ kind: "assistant", turn: 1, segments, pending: false });
const text = (t: string): AssistantSegment => ({ kind: "text", text: t });
const tool = (name: string, result: string): AssistantSegment => ({ kind: "tool", callId: name, name, args: "{}", startedAt: 0, result, ok: true });

const m = (item: number, nth: number): FindMatch => ({ item, nth });

describe("findMatches", () => {
  it.each<[string, ChatMessage[], string, FindMatch[]]>([
    ["a blank query finds nothing", [user("hello")], "  ", []],
    ["case-insensitive, in reading order", [user("Cache the cache"), answer(text("no"), text("CACHE"))], "cache", [m(0, 0), m(0, 1), m(1, 0)]],
    ["occurrences do not overlap", [user("aaaa")], "aa", [m(0, 0), m(0, 1)]],
    ["a query with capitals finds lower case", [user("the window")], "WIN", [m(0, 0)]],
    ["an answer's text segments count on from one another", [answer(text("one x"), text("x two x"))], "x", [m(0, 0), m(0, 1), m(0, 2)]],
    ["reasoning and tool output are drawn closed: not searched", [answer({ kind: "reasoning", text: "needle" }, tool("read_file", "needle"), text("needle"))], "needle", [m(0, 0)]],
    ["errors, warnings and status lines are searched", [
      { kind: "error", id: "e", message: "Needle broke" },
      { kind: "warning", id: "w", text: "a needle", severity: "low" },
      { kind: "status", text: "needle status" },
    ], "needle", [m(0, 0), m(1, 0), m(2, 0)]],
    ["a compaction summary is a closed card", [answer(text(`${COMPACTION_SUMMARY_MARKER}needle`))], "needle", []],
    ["markup is matched as written", [answer(text("use **bold** text"))], "**bold**", [m(0, 0)]],
    ["no match", [user("hello")], "bye", []],
  ])("%s", (_, items, query, expected) => {
    expect(findMatches(items, query)).toEqual(expected);
  });

  it("finds a match deep in a conversation of thousands of items", () => {
    const items = Array.from({ length: 5000 }, (_, i) => user(i === 17 ? "the one needle" : `message ${i}`, i));
    expect(findMatches(items, "NEEDLE")).toEqual([m(17, 0)]);
  });
});

describe("case folding keeps offsets", () => {
  it.each<[string, string, number[]]>([
    ["plain", "Abc abc ABC", [0, 4, 8]],
    // "İ" lowers to two code units; folding leaves it so later offsets still hold.
    ["a letter that grows when lowered", "İx abc ABC", [3, 7]],
    ["German sharp s", "Straße STRASSE", []],
  ])("%s", (_, textValue, at) => {
    expect(foldCase(textValue)).toHaveLength(textValue.length);
    expect(occurrences(textValue, "abc")).toEqual(at);
  });
});

describe("stepping", () => {
  it.each<[string, number, number, 1 | -1, number]>([
    ["next", 0, 3, 1, 1],
    ["next wraps to the first", 2, 3, 1, 0],
    ["previous wraps to the last", 0, 3, -1, 2],
    ["previous", 2, 3, -1, 1],
    ["nothing to step to", -1, 0, 1, -1],
    ["from none, next is the first", -1, 3, 1, 0],
    ["from none, previous is the last", -1, 3, -1, 2],
    ["a current beyond the count (matches went away) starts over", 5, 3, 1, 0],
  ])("%s", (_, current, count, step, expected) => {
    expect(stepMatch(current, count, step)).toBe(expected);
  });

  it.each<[string, FindMatch[], number, number]>([
    ["the first match at the item in view", [m(1, 0), m(4, 0), m(4, 1), m(9, 0)], 4, 1],
    ["the next one after it", [m(1, 0), m(9, 0)], 4, 1],
    ["none after the view: wraps to the first", [m(1, 0), m(2, 0)], 4, 0],
    ["no matches", [], 0, -1],
  ])("a new search starts at %s", (_, matches, item, expected) => {
    expect(firstMatchFrom(matches, item)).toBe(expected);
  });
});
