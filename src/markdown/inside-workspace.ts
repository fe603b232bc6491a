// Whether a path from agent text lies in the tab's workspace, judged by its
// written form: "." and ".." are applied, separators and (for Windows paths)
// letter case do not count. Links on disk are not followed here; the host
// judges the file itself before it opens anything.

const DRIVE = /^([A-Za-z]):[\\/]/;

interface PathParts {
  root: string;
  segments: string[];
  windows: boolean;
}

function partsOf(path: string): PathParts | null {
  const drive = DRIVE.exec(path);
  const windows = drive !== null || path.includes("\\");
  let root: string;
  let rest: string;
  if (drive) {
    root = `${drive[1]!.toUpperCase()}:`;
    rest = path.slice(2);
  } else if (path.startsWith("/") || path.startsWith("\\")) {
    root = "/";
    rest = path;
  } else {
    return null;
  }
  const segments: string[] = [];
  for (const segment of rest.split(/[\\/]/)) {
    if (segment === "" || segment === ".") continue;
    if (segment === "..") segments.pop();
    else segments.push(windows ? segment.toLowerCase() : segment);
  }
  return { root, segments, windows };
}

/** True when `path` is the workspace folder `dir` or lies below it; false without a workspace or for a relative path. */
export function isInsideWorkspace(dir: string | undefined, path: string): boolean {
  if (!dir) return false;
  const base = partsOf(dir);
  const target = partsOf(path);
  if (!base || !target || base.root !== target.root) return false;
  const fold = (s: string) => (base.windows || target.windows ? s.toLowerCase() : s);
  return (
    target.segments.length >= base.segments.length &&
    base.segments.every((segment, i) => fold(segment) === fold(target.segments[i]!))
  );
}
