import * as fs from "node:fs";
import * as path from "node:path";
import type { MemoryDetail, MemoryEntryInfo } from "../../src/protocol.ts";
import { parseFrontMatter } from "./front-matter.ts";
import { ensureDir, writeFileAtomic } from "./fs-util.ts";

export const PROJECT_MEMORY_DIR = path.join(".veldrane", "memory");

const SAMPLE_GLOBAL = [
  {
    file: "user_preferences.md",
    text: "---\nname: user_preferences\ndescription: Prefers concise answers with runnable examples\nkind: user_preference\n---\nThe user likes short answers, TypeScript examples and tests next to the code.\n",
  },
  {
    file: "tooling_notes.md",
    text: "---\nname: tooling_notes\ndescription: Uses npm, vitest and esbuild\nkind: project_fact\n---\nBuild with esbuild, test with vitest, type-check with tsc --noEmit.\n",
  },
];

/**
 * Long-term memory: Markdown files with a small header, global ones in the data folder and
 * project ones in the workspace. Only listed entries can be read back, so `memory_read`
 * cannot be used to read arbitrary files.
 */
export class MemoryStore {
  private readonly globalDir: string;

  constructor(home: string) {
    this.globalDir = path.join(home, "memory");
    if (!fs.existsSync(this.globalDir)) {
      ensureDir(this.globalDir);
      for (const s of SAMPLE_GLOBAL) writeFileAtomic(path.join(this.globalDir, s.file), s.text);
    }
  }

  list(workspace: string): MemoryEntryInfo[] {
    return [
      ...this.read(path.join(workspace, PROJECT_MEMORY_DIR), "project"),
      ...this.read(this.globalDir, "global"),
    ];
  }

  detail(workspace: string, entryPath: string): MemoryDetail | undefined {
    if (!this.list(workspace).some((e) => e.path === entryPath)) return undefined;
    try {
      return { path: entryPath, body: fs.readFileSync(entryPath, "utf8") };
    } catch {
      return undefined;
    }
  }

  /** Saves a project memory entry; the file name is derived, never taken from the text. */
  remember(workspace: string, text: string, stamp: string): MemoryEntryInfo {
    const dir = path.join(workspace, PROJECT_MEMORY_DIR);
    ensureDir(dir);
    let file = path.join(dir, `note-${stamp}.md`);
    for (let n = 2; fs.existsSync(file); n++) file = path.join(dir, `note-${stamp}-${n}.md`);
    const description = text.split("\n")[0]!.slice(0, 80);
    const name = path.basename(file, ".md");
    writeFileAtomic(file, `---\nname: ${name}\ndescription: ${description.replace(/\s+/g, " ")}\nkind: user_note\n---\n${text}\n`);
    return { path: file, name, description, scope: "project", kind: "user_note" };
  }

  private read(dir: string, scope: MemoryEntryInfo["scope"]): MemoryEntryInfo[] {
    let names: string[];
    try {
      names = fs.readdirSync(dir).filter((f) => f.endsWith(".md")).sort();
    } catch {
      return [];
    }
    const out: MemoryEntryInfo[] = [];
    for (const f of names) {
      const file = path.join(dir, f);
      let text: string;
      try {
        if (!fs.statSync(file).isFile()) continue;
        text = fs.readFileSync(file, "utf8");
      } catch {
        continue;
      }
      const { fields } = parseFrontMatter(text);
      out.push({
        path: file,
        name: fields.name || path.basename(f, ".md"),
        description: fields.description ?? "",
        scope,
        kind: fields.kind || "note",
      });
    }
    return out;
  }
}
