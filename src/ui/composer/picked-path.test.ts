import { describe, expect, it } from "vitest";
import { draftWithMention, pickedMentionPath } from "./picked-path";

describe("pickedMentionPath", () => {
  it.each([
    ["/w/proj/src/a.ts", "/w/proj", "src/a.ts"],
    ["/w/proj/src/a.ts", "/w/proj/", "src/a.ts"],
    ["C:\\w\\proj\\\\img.png", "C:\\w\\proj", "img.png"],
    ["/w/project2/a.ts", "/w/proj", "/w/project2/a.ts"], // only a separator makes it inside
    ["/tmp/veldrane-pasted-images/p.png", "/w/proj", "/tmp/veldrane-pasted-images/p.png"],
    ["/tmp/x.png", undefined, "/tmp/x.png"],
  ])("%j in %j → %j", (path, workspace, expected) => {
    expect(pickedMentionPath(path, workspace)).toBe(expected);
  });
});

describe("draftWithMention", () => {
  it.each([
    ["", "a.png", "@a.png "],
    ["see  \n", "a.png", "see @a.png "],
    ["  ", "a.png", "@a.png "],
  ])("%j + %j → %j", (draft, mention, expected) => {
    expect(draftWithMention(draft, mention)).toBe(expected);
  });
});
