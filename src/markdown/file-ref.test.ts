import { describe, expect, it } from "vitest";
import { fileRefText, lineToOpen, parseFileRef, splitFilePaths } from "./file-ref";

describe("parseFileRef (whole string)", () => {
  it.each([
    ["app.json", { path: "app.json" }],
    ["src/app.ts", { path: "src/app.ts" }],
    ["src/app.ts:42", { path: "src/app.ts", line: "42" }],
    ["src/app.ts:12:5", { path: "src/app.ts", line: "12:5" }],
    ["src/app.ts:12-20", { path: "src/app.ts", line: "12-20" }],
    ["src/app.ts:12:5-20", { path: "src/app.ts", line: "12:5-20" }],
    ["./src/a.tsx", { path: "./src/a.tsx" }],
    ["..\\lib\\b.rs", { path: "..\\lib\\b.rs" }],
    ["/usr/include/stdio.h", { path: "/usr/include/stdio.h" }],
    ["C:\\work\\proj\\main.cpp:7", { path: "C:\\work\\proj\\main.cpp", line: "7" }],
    ["d:/x.go", { path: "d:/x.go" }],
    ["@scope/pkg/index.d.ts", { path: "@scope/pkg/index.d.ts" }],
    ["src/[id]/page.tsx", null],
    ["src/comp (1).vue", null],
    ["fix~1/a+b=c%20#x.py", { path: "fix~1/a+b=c%20#x.py" }],
    ["文档/说明.md", { path: "文档/说明.md" }],
    ["README.MD", null],
    ["app.tsx2", null],
    ["Makefile", null],
    ["src/", null],
    [".ts", null],
    ["src/app.ts:", null],
    ["src/app.ts:12:", null],
    ["src/app.ts extra", null],
  ])("%j → %j", (text, ref) => {
    expect(parseFileRef(text)).toEqual(ref);
  });
});

describe("splitFilePaths (running text)", () => {
  const pill = (path: string, line?: string) => (line === undefined ? { path } : { path, line });

  it.each([
    ["no paths here", ["no paths here"]],
    ["", [""]],
    ["see src/app.ts:42.", ["see ", pill("src/app.ts", "42"), "."]],
    ["src/a.ts", [pill("src/a.ts")]],
    ["open a.ts, b.ts; c.ts! d.ts? e.ts", ["open ", pill("a.ts"), ", ", pill("b.ts"), "; ", pill("c.ts"), "! ", pill("d.ts"), "? ", pill("e.ts")]],
    ["(see src/a.ts)", ["(see ", pill("src/a.ts"), ")"]],
    ["(src/a.ts:3)", ["(", pill("src/a.ts", "3"), ")"]],
    ["[x.md]", ["[", pill("x.md"), "]"]],
    ['"a.py" and \'b.py\'', ['"', pill("a.py"), '" and \'', pill("b.py"), "'"]],
    ["`a.rs`", ["`", pill("a.rs"), "`"]],
    ["line\tsrc/x.go:1:2-9\nnext", ["line\t", pill("src/x.go", "1:2-9"), "\nnext"]],
    ["a.ts b.ts", [pill("a.ts"), " ", pill("b.ts")]],
    // Not after a boundary character, or not followed by one.
    ["foo/a.ts:12x", ["foo/a.ts:12x"]],
    ["app.tsx2 is odd", ["app.tsx2 is odd"]],
    ["READ README.MD", ["READ README.MD"]],
    ["key:a.ts", ["key:a.ts"]],
    ["x=a.ts", [pill("x=a.ts")]],
    ["a.ts,b.ts", [pill("a.ts"), ",b.ts"]],
    ["see a.ts: the file", ["see a.ts: the file"]],
    ["url https://x.org/a.ts", ["url https://x.org/a.ts"]],
    ["ends with src/app.ts.", ["ends with ", pill("src/app.ts"), "."]],
  ])("%j", (text, parts) => {
    expect(splitFilePaths(text)).toEqual(parts);
  });

  it("returns the very same string when nothing matches", () => {
    const text = "plain words only";
    expect(splitFilePaths(text)[0]).toBe(text);
  });

  it("is safe to call repeatedly (no state kept between calls)", () => {
    expect(splitFilePaths("x a.ts")).toEqual(splitFilePaths("x a.ts"));
  });

  it("gives back exactly the input when pieces are joined", () => {
    const text = "Edit (src/a.ts:3) then `b.py` and C:\\w\\c.ts, README.MD.";
    const joined = splitFilePaths(text)
      .map((p) => (typeof p === "string" ? p : fileRefText(p)))
      .join("");
    expect(joined).toBe(text);
  });
});

describe("line references", () => {
  it.each([
    [undefined, null],
    ["42", 42],
    ["12:5", 12],
    ["12-20", 12],
    ["12:5-20", 12],
    ["4294967295", 4294967295],
    ["4294967296", null], // the host refuses a line past 32 bits: the file opens at its top
  ])("%j opens at %j", (line, n) => {
    expect(lineToOpen(line)).toBe(n);
  });

  it("shows the line reference after a colon", () => {
    expect(fileRefText({ path: "a.ts", line: "3-4" })).toBe("a.ts:3-4");
    expect(fileRefText({ path: "a.ts" })).toBe("a.ts");
  });
});
