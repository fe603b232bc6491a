import { describe, expect, it } from "vitest";
import { filterSlashCommands } from "./slash-filter";
import type { SlashCmd } from "../types";

const cmd = (name: string): SlashCmd => ({ cmd: name, desc: `${name} desc`, run: () => {} });
const list = ["/help", "/new", "/effort low", "/effort max", "/Review-PR"].map(cmd);
const names = (query: string) => filterSlashCommands(list, query).map((c) => c.cmd);

describe("filterSlashCommands", () => {
  it("lists every command in order for an empty query", () => {
    expect(filterSlashCommands(list, "")).toBe(list);
  });

  it.each([
    ["eff", ["/effort low", "/effort max"]],
    ["EFFORT M", ["/effort max"]],
    ["ort", ["/effort low", "/effort max"]], // anywhere in the name
    ["review", ["/Review-PR"]],
    ["desc", []], // descriptions are not searched
    ["usr/bin", []],
  ])("%j → %j", (query, expected) => {
    expect(names(query)).toEqual(expected);
  });

  it("counts the leading slash as part of the name", () => {
    expect(filterSlashCommands([cmd("/a"), cmd("/b")], "/").map((c) => c.cmd)).toEqual(["/a", "/b"]);
    expect(names("/n")).toEqual(["/new"]);
  });
});
