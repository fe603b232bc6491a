import { describe, expect, it } from "vitest";
import { isExternalLink, linkScheme, parseLocalTarget } from "./link-target";

describe("link schemes", () => {
  it.each([
    ["https://x.org", "https", true],
    ["MAILTO:a@b.c", "MAILTO", true],
    ["xmpp:a@b", "xmpp", true],
    ["git+ssh://h/r", "git+ssh", true],
    ["file:///x.ts", "file", false],
    ["FILE:///x.ts", "FILE", false],
    ["C:/work/a.ts", null, false],
    ["c:\\work\\a.ts", null, false],
    ["src/a.ts", null, false],
    ["1abc:x", null, false],
    ["", null, false],
  ])("%j has scheme %j (external: %j)", (href, scheme, external) => {
    expect(linkScheme(href)).toBe(scheme);
    expect(isExternalLink(href)).toBe(external);
  });
});

describe("parseLocalTarget", () => {
  it.each([
    ["src/a.ts", { path: "src/a.ts", line: null }],
    ["src/a.ts#L7", { path: "src/a.ts", line: 7 }],
    ["src/a.ts#l7", { path: "src/a.ts", line: 7 }],
    ["src/a.ts#7", { path: "src/a.ts", line: 7 }],
    ["docs/guide.md:3#L9", { path: "docs/guide.md", line: 3 }],
    ["docs/guide.md:3:4-8", { path: "docs/guide.md", line: 3 }],
    ["src/a.ts?raw=1#L2", { path: "src/a.ts", line: 2 }],
    ["src/a.ts#intro", { path: "src/a.ts", line: null }],
    // Past the host's largest line: the file, at its top.
    ["src/a.ts#L4294967296", { path: "src/a.ts", line: null }],
    ["src/a.ts:99999999999999999999#L3", { path: "src/a.ts", line: 3 }],
    ["lib/a%2Bb.ts#L4", { path: "lib/a+b.ts", line: 4 }],
    // Not a file reference once decoded (a space): the whole target is the path.
    ["my%20dir/a.ts#L4", { path: "my dir/a.ts#L4", line: 4 }],
    ["bad%E0%A4%A.ts", { path: "bad%E0%A4%A.ts", line: null }],
    ["Makefile#L3", { path: "Makefile#L3", line: 3 }],
    ["notes/todo", { path: "notes/todo", line: null }],
  ])("%j → %j", (href, target) => {
    expect(parseLocalTarget(href)).toEqual(target);
  });
});
