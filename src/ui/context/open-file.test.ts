import { afterEach, describe, expect, it } from "vitest";
import { installFakeHost } from "../../test-support/view-host";
import { contextFilePath, openContextFile } from "./open-file";

describe("contextFilePath", () => {
  it.each([
    ["C:\\work\\proj", "src/x.ts", "C:\\work\\proj\\src\\x.ts"],
    ["C:\\work\\proj\\", "src/x.ts", "C:\\work\\proj\\src\\x.ts"],
    ["C:\\work\\proj", "D:/y.txt", "D:\\y.txt"],
    ["C:\\work\\proj", "\\lib\\z.ts", "C:\\work\\proj\\lib\\z.ts"],
    ["/home/u/p", "/etc/hosts", "/etc/hosts"],
    ["/home/u/p", "src/x.ts", "/home/u/p/src/x.ts"],
    ["/home/u/p/", "src/x.ts", "/home/u/p/src/x.ts"],
    ["/home/u/p", "src\\x.ts", "/home/u/p/src\\x.ts"],
    [undefined, "src/x.ts", "src/x.ts"],
    ["", "src/x.ts", "src/x.ts"],
  ])("workspace %j, file %j opens %j", (dir, path, expected) => {
    expect(contextFilePath(dir, path)).toBe(expected);
  });
});

describe("openContextFile", () => {
  afterEach(() => {
    delete window.__veldrane;
  });

  it.each([
    ["code -r", { name: "open_in_editor", args: { command: "code -r", path: "/w/src/a.ts", line: null } }],
    ["   ", { name: "opener.openPath", args: { path: "/w/src/a.ts" } }],
    [undefined, { name: "opener.openPath", args: { path: "/w/src/a.ts" } }],
  ])("editor %j", async (editor, expected) => {
    const host = installFakeHost();
    openContextFile("/w", editor, "src/a.ts");
    await Promise.resolve();
    expect(host.calls).toEqual([expected]);
  });

  it("reports nothing when the host refuses", async () => {
    const host = installFakeHost({
      open_in_editor: () => {
        throw new Error("spawn: no such editor");
      },
    });
    expect(() => openContextFile("/w", "nope", "a.ts")).not.toThrow();
    await new Promise((r) => setTimeout(r, 0));
    expect(host.names()).toEqual(["open_in_editor"]);
  });
});
