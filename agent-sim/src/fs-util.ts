import * as fs from "node:fs";
import * as path from "node:path";

/** Creates a folder (and its parents) and forces `mode` on the last one, whatever the umask says. */
export function ensureDir(dir: string, mode = 0o755): void {
  fs.mkdirSync(dir, { recursive: true, mode });
  fs.chmodSync(dir, mode);
}

/**
 * Writes a whole file through a temporary sibling and a rename, so a crash or a full disk
 * never leaves a half-written settings or session file behind.
 */
export function writeFileAtomic(file: string, content: string, mode = 0o644): void {
  ensureDir(path.dirname(file), dirModeFor(path.dirname(file)));
  const tmp = `${file}.${process.pid}.tmp`;
  fs.writeFileSync(tmp, content, { mode });
  fs.chmodSync(tmp, mode);
  fs.renameSync(tmp, file);
}

function dirModeFor(dir: string): number {
  try {
    return fs.statSync(dir).mode & 0o777;
  } catch {
    return 0o755;
  }
}

export function readJson<T>(file: string): T | undefined {
  let text: string;
  try {
    text = fs.readFileSync(file, "utf8");
  } catch {
    return undefined;
  }
  try {
    return JSON.parse(text) as T;
  } catch {
    // A damaged file is kept for inspection instead of being silently overwritten.
    try {
      fs.renameSync(file, `${file}.corrupt`);
    } catch {
      /* nothing more we can do */
    }
    return undefined;
  }
}

/**
 * A name that becomes one file name inside a folder we own: no separators, no parent
 * references, no hidden files, no control characters.
 */
export function isSafeName(name: string): boolean {
  return (
    name.length > 0 &&
    name.length <= 200 &&
    /^[A-Za-z0-9][A-Za-z0-9._-]*$/.test(name) &&
    !name.includes("..")
  );
}

/** True when `child` is `root` itself or lies below it (both already absolute and resolved). */
export function isInside(root: string, child: string): boolean {
  const rel = path.relative(root, child);
  return rel === "" || (!rel.startsWith("..") && !path.isAbsolute(rel));
}

/**
 * Resolves a workspace-relative path and checks that it stays inside the workspace, following
 * symbolic links of the part that exists so a link cannot smuggle a path out.
 */
export function resolveInside(root: string, relOrAbs: string): string | undefined {
  const realRoot = realpathOr(root);
  const candidate = path.resolve(realRoot, relOrAbs);
  if (!isInside(realRoot, candidate)) return undefined;
  const real = realpathOfExistingPrefix(candidate);
  return isInside(realRoot, real) ? candidate : undefined;
}

export function realpathOr(p: string): string {
  try {
    return fs.realpathSync(p);
  } catch {
    return path.resolve(p);
  }
}

function realpathOfExistingPrefix(p: string): string {
  let head = p;
  const tail: string[] = [];
  for (;;) {
    try {
      return path.join(fs.realpathSync(head), ...tail.reverse());
    } catch {
      const parent = path.dirname(head);
      if (parent === head) return p;
      tail.push(path.basename(head));
      head = parent;
    }
  }
}

export function isDirectory(p: string): boolean {
  try {
    return fs.statSync(p).isDirectory();
  } catch {
    return false;
  }
}
