import { describe, expect, it } from "vitest";
import type { SessionFile } from "../../state";
import { buildSessionTree } from "./session-tree";

const files = (...entries: [string, SessionFile["status"]?][]): SessionFile[] =>
  entries.map(([path, status = "c"]) => ({ path, status }));

/** Rows as "depth name" for dirs with a trailing slash, to compare at a glance. */
const rows = (list: SessionFile[]) =>
  buildSessionTree(list).map((n) => `${n.depth} ${n.kind === "dir" ? `${n.name}/` : n.name}`);

describe("buildSessionTree", () => {
  it.each([
    ["backslashes join their folder; the top file sorts first", files(["src/a.ts"], ["src\\b.ts"], ["README.md"]), ["0 README.md", "0 src/", "1 a.ts", "1 b.ts"]],
    [
      "nested folders are listed once, each before its contents",
      files(["src/ui/b.tsx"], ["src/ui/a.tsx"], ["src/main.ts"], ["docs/x.md"]),
      ["0 docs/", "1 x.md", "0 src/", "1 main.ts", "1 ui/", "2 a.tsx", "2 b.tsx"],
    ],
    [
      "empty parts are dropped; a path with none is skipped",
      files(["/etc//hosts"], [""], ["///"], ["./x.ts"]),
      ["0 ./", "1 x.ts", "0 etc/", "1 hosts"],
    ],
    ["nothing in, nothing out", files(), []],
  ])("%s", (_, list, expected) => {
    expect(rows(list)).toEqual(expected);
  });

  it("keeps the recorded path in the file key, the display path on the row, and the status", () => {
    const nodes = buildSessionTree(files(["src\\b.ts", "m"], ["src/b.ts", "c"]));
    expect(nodes).toEqual([
      { kind: "dir", depth: 0, name: "src", key: "d:src" },
      { kind: "file", depth: 1, name: "b.ts", path: "src/b.ts", key: "f:src\\b.ts", status: "m" },
      { kind: "file", depth: 1, name: "b.ts", path: "src/b.ts", key: "f:src/b.ts", status: "c" },
    ]);
  });

  it("lays out thousands of deep paths with unique keys", () => {
    const deep = Array.from({ length: 40 }, (_, i) => `d${i}`).join("/");
    const list = Array.from({ length: 5000 }, (_, i) => ({ path: `${deep}/pkg${i % 50}/file${i}.ts`, status: "c" as const }));
    const nodes = buildSessionTree(list);
    expect(nodes.filter((n) => n.kind === "file")).toHaveLength(5000);
    expect(nodes.filter((n) => n.kind === "dir")).toHaveLength(40 + 50);
    expect(new Set(nodes.map((n) => n.key)).size).toBe(nodes.length);
    expect(nodes.at(-1)).toMatchObject({ depth: 41 });
  });
});
