import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { isInsideWorkspace } from "./inside-workspace";
import { resolveAgainstWorkspace } from "./resolve-against-workspace";

// Plain names: no separators, not "." or "..".
const name = fc
  .stringMatching(/^[\p{L}\p{N}_. -]{1,8}$/u)
  .filter((n) => n !== "." && n !== ".." && n.trim() === n && n !== "");
const posixDir = fc.array(name, { minLength: 1, maxLength: 4 }).map((names) => `/${names.join("/")}`);
const windowsDir = fc
  .tuple(fc.constantFrom("C", "d"), fc.array(name, { minLength: 1, maxLength: 4 }))
  .map(([drive, names]) => `${drive}:\\${names.join("\\")}`);
const relative = fc.array(name, { minLength: 1, maxLength: 4 });
const RUNS = { numRuns: 300 };

describe("paths from agent text against the workspace", () => {
  it("resolves a relative path to one inside the workspace, in the workspace's separator style", () => {
    fc.assert(
      fc.property(fc.oneof(posixDir, windowsDir), relative, fc.boolean(), (dir, names, dotted) => {
        const written = `${dotted ? "./" : ""}${names.join("/")}`;
        const resolved = resolveAgainstWorkspace(dir, written);
        expect(isInsideWorkspace(dir, resolved)).toBe(true);
        const windows = dir.includes("\\");
        expect(resolved.includes(windows ? "/" : "\\")).toBe(false);
        expect(resolved.startsWith(dir)).toBe(true);
      }),
      RUNS,
    );
  });

  it("judges a path climbing out of the workspace as outside", () => {
    fc.assert(
      fc.property(posixDir, relative, (dir, names) => {
        const depth = dir.split("/").length - 1;
        const climbing = `${"../".repeat(depth)}elsewhere/${names.join("/")}`;
        expect(isInsideWorkspace(dir, resolveAgainstWorkspace(dir, climbing))).toBe(false);
      }),
      RUNS,
    );
  });

  it("never throws on any text", () => {
    fc.assert(
      fc.property(fc.option(fc.string({ unit: "binary" })), fc.string({ unit: "binary" }), (dir, path) => {
        const resolved = resolveAgainstWorkspace(dir ?? undefined, path);
        isInsideWorkspace(dir ?? undefined, resolved);
      }),
      RUNS,
    );
  });
});
