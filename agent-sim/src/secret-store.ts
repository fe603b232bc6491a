import * as fs from "node:fs";
import * as path from "node:path";
import { ensureDir, isSafeName, writeFileAtomic } from "./fs-util.ts";

/**
 * Keys and secrets, one file each, in a folder only the owner can enter (0700) and files only
 * the owner can read (0600). Values leave this class only whole to code that needs them, or as
 * short prefixes for display; nothing here logs them.
 */
export class SecretStore {
  private readonly dir: string;

  constructor(home: string) {
    this.dir = path.join(home, "secrets");
    ensureDir(this.dir, 0o700);
    // An older or hand-made folder may be too open: tighten what is already there.
    for (const entry of fs.readdirSync(this.dir)) {
      try {
        fs.chmodSync(path.join(this.dir, entry), 0o600);
      } catch {
        /* vanished meanwhile */
      }
    }
  }

  get(name: string): string | undefined {
    try {
      const value = fs.readFileSync(this.file(name), "utf8");
      return value.length > 0 ? value : undefined;
    } catch {
      return undefined;
    }
  }

  set(name: string, value: string): void {
    ensureDir(this.dir, 0o700);
    writeFileAtomic(this.file(name), value, 0o600);
  }

  delete(name: string): void {
    fs.rmSync(this.file(name), { force: true });
  }

  has(name: string): boolean {
    return this.get(name) !== undefined;
  }

  /** What the interface may show of a stored value: a few leading characters, never the whole. */
  prefix(name: string): string | undefined {
    const value = this.get(name);
    return value === undefined ? undefined : secretPrefix(value);
  }

  private file(name: string): string {
    if (!isSafeName(name)) throw new Error(`bad secret name: ${name}`);
    return path.join(this.dir, name);
  }
}

/** At most six characters and never more than a third of the value. */
export function secretPrefix(value: string): string {
  return value.slice(0, Math.min(6, Math.floor(value.length / 3)));
}
