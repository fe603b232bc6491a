import { describe, expect, it } from "vitest";
import { LineReader } from "../src/line-reader.ts";
import { pickScenario } from "../src/scenarios.ts";
import { chunks } from "../src/turn.ts";

describe("scenario keywords", () => {
  it.each([
    ["hello", "default", ""],
    ["help", "help", ""],
    ["can you help me?", "default", ""],
    ["run_command npm test", "run_command", "npm test"],
    ["please run_command: git log -1", "run_command", "git log -1"],
    ["RUN_COMMAND", "run_command", ""],
    ["read_file src/app.ts then plan", "read_file", "src/app.ts then plan"],
    ["make a plan, with reasoning", "plan", ""],
    ["planning", "default", ""],
    ["remember use pnpm here", "remember", "use pnpm here"],
    ["show me something hostile", "hostile", ""],
  ])("%j picks %s with argument %j", (text, name, arg) => {
    expect(pickScenario(text)).toEqual({ name, arg });
  });
});

describe("streaming pieces", () => {
  it.each([["fixed size", 5], ["word groups", 0]])("rebuild the text exactly (%s)", (_n, size) => {
    const text = "  Hello, world!\n\nA second paragraph with `code`.  ";
    const pieces = chunks(text, size);
    expect(pieces.join("")).toBe(text);
    expect(pieces.every((p) => p.length > 0)).toBe(true);
  });
});

describe("command lines", () => {
  it("splits on line feeds, joins characters cut between chunks and drops CR and blank lines", () => {
    const lines: string[] = [];
    const r = new LineReader((l) => lines.push(l), () => lines.push("<oversized>"));
    const bytes = Buffer.from('{"a":"é"}\r\n\n{"b":1}\n{"c"');
    // Cut inside the two bytes of "é".
    const cut = bytes.indexOf(0xc3) + 1;
    r.push(bytes.subarray(0, cut));
    r.push(bytes.subarray(cut));
    r.push(":2}");
    r.end();
    expect(lines).toEqual(['{"a":"é"}', '{"b":1}', '{"c":2}']);
  });
});
