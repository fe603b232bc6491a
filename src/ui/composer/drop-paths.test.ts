import { describe, expect, it } from "vitest";
import { draftWithDroppedMentions, dropMentionPath } from "./drop-paths";

describe("dropMentionPath", () => {
  it.each([
    ["/home/me/proj", "/home/me/proj", "."],
    ["/home/me/proj/", "/home/me/proj", "."],
    ["/home/me/proj/src/a.ts", "/home/me/proj", "src/a.ts"],
    ["/home/me/proj/src/a.ts", "/home/me/proj///", "src/a.ts"],
    ["/home/me/project2/a.ts", "/home/me/proj", "/home/me/project2/a.ts"], // a neighbour, not inside
    ["/etc/hosts", "/home/me/proj", "/etc/hosts"],
    ["C:\\work\\proj\\src\\a.ts", "C:\\work\\proj", "src/a.ts"],
    ["C:\\work\\proj", "C:\\work\\proj\\", "."],
    ["/tmp/a.png", undefined, "/tmp/a.png"],
    ["D:\\x\\y.txt", undefined, "D:/x/y.txt"],
    ["/etc/hosts", "/", "/etc/hosts"], // the root folder does not swallow every path
  ])("%j in %j → %j", (path, workspace, expected) => {
    expect(dropMentionPath(path, workspace)).toBe(expected);
  });
});

describe("draftWithDroppedMentions", () => {
  it.each([
    ["", ["a.ts"], "@a.ts "],
    ["   \n", ["a.ts", "b.ts"], "@a.ts @b.ts "],
    ["look at  \n", ["src/a.ts", "."], "look at @src/a.ts @. "],
  ])("%j + %j → %j", (draft, mentions, expected) => {
    expect(draftWithDroppedMentions(draft, mentions)).toBe(expected);
  });
});
