import { describe, expect, it } from "vitest";
import { isInsideWorkspace } from "./inside-workspace";

describe("isInsideWorkspace", () => {
  it.each([
    ["/home/u/proj", "/home/u/proj/src/a.ts", true],
    ["/home/u/proj/", "/home/u/proj", true],
    ["/home/u/proj", "/home/u/proj/./src/../b.ts", true],
    ["/home/u/proj", "/home/u/proj/../other/b.ts", false],
    ["/home/u/proj", "/home/u/project/b.ts", false],
    ["/home/u/proj", "/etc/passwd", false],
    ["/home/u/proj", "/home/u/proj/../../../etc/passwd", false],
    ["/home/u/proj", "//home/u/proj/a.ts", true],
    ["/home/u/proj", "/Home/u/proj/a.ts", false],
    ["/home/u/proj", "src/a.ts", false],
    [undefined, "/home/u/proj/a.ts", false],
    ["", "/a.ts", false],
    ["/", "/etc/passwd", true],
    ["C:\\work\\proj", "C:\\work\\proj\\src\\a.ts", true],
    ["C:\\work\\proj", "c:/Work/Proj/src/a.ts", true],
    ["C:\\work\\proj", "C:\\work\\proj\\..\\secrets.txt", false],
    ["C:\\work\\proj", "D:\\work\\proj\\a.ts", false],
  ])("%j holds %j: %s", (dir, path, inside) => {
    expect(isInsideWorkspace(dir, path)).toBe(inside);
  });
});
