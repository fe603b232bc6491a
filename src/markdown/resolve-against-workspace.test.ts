import { describe, expect, it } from "vitest";
import { resolveAgainstWorkspace } from "./resolve-against-workspace";

describe("resolveAgainstWorkspace", () => {
  it.each([
    [undefined, "src/a.ts", "src/a.ts"],
    ["", "./a.ts", "./a.ts"],
    ["/home/u/proj", "src/a.ts", "/home/u/proj/src/a.ts"],
    ["/home/u/proj/", "./src/a.ts", "/home/u/proj/src/a.ts"],
    ["/home/u/proj", "../other/b.ts", "/home/u/proj/../other/b.ts"],
    ["/home/u/proj", "/etc/x.conf.ts", "/etc/x.conf.ts"],
    ["/home/u/proj", "C:/w/a.ts", "C:/w/a.ts"],
    ["C:\\work\\proj", "src/a.ts", "C:\\work\\proj\\src\\a.ts"],
    ["C:\\work\\proj\\", ".\\src\\a.ts", "C:\\work\\proj\\src\\a.ts"],
    ["C:\\work\\proj", "./src/a.ts", "C:\\work\\proj\\src\\a.ts"],
    ["C:\\work\\proj", "../b/c.ts", "C:\\work\\proj\\..\\b\\c.ts"],
    ["C:\\work\\proj", "D:/x/y.ts", "D:\\x\\y.ts"],
    ["C:\\work\\proj", "/x/y.ts", "\\x\\y.ts"],
    ["C:/work/proj", "src/a.ts", "C:/work/proj/src/a.ts"],
    ["/", "a.ts", "/a.ts"],
  ])("%j + %j → %j", (dir, path, expected) => {
    expect(resolveAgainstWorkspace(dir, path)).toBe(expected);
  });
});
