/**
 * The text an edit tool returns: a header line, then unified-diff hunks per file. The
 * interface draws it as a diff, so the numbers in the hunk headers must be right.
 *
 *   edited src/a.ts (1 hunk, +2 -1)
 *   @@ -3,2 +3,3 @@
 *    context
 *   -old
 *   +new
 *   +added
 *
 * Several files: a "multi_edit:" line, then each file's hunks after "# " and its path.
 */

type Op = { op: " " | "-" | "+"; text: string };

const CONTEXT = 3;
/** Above this many line pairs the diff is shown as one replaced block instead of computed. */
const MAX_DIFF_CELLS = 4_000_000;

export interface FileDiff {
  path: string;
  hunks: string[];
  added: number;
  removed: number;
}

export function diffFile(path: string, before: string, after: string): FileDiff {
  const a = splitLines(before);
  const b = splitLines(after);
  const ops = a.length * b.length > MAX_DIFF_CELLS ? replaceAll(a, b) : lineDiff(a, b);
  return {
    path,
    hunks: toHunks(ops),
    added: ops.filter((o) => o.op === "+").length,
    removed: ops.filter((o) => o.op === "-").length,
  };
}

export function formatEditResult(diff: FileDiff): string {
  const n = countHunks(diff);
  return [`edited ${diff.path} (${n} hunk${n === 1 ? "" : "s"}, +${diff.added} -${diff.removed})`, ...diff.hunks].join("\n");
}

export function formatMultiEditResult(diffs: FileDiff[]): string {
  const added = diffs.reduce((s, d) => s + d.added, 0);
  const removed = diffs.reduce((s, d) => s + d.removed, 0);
  const lines = [`multi_edit: ${diffs.length} file${diffs.length === 1 ? "" : "s"}, +${added} -${removed}`];
  for (const d of diffs) lines.push(`# ${d.path}`, ...d.hunks);
  return lines.join("\n");
}

function countHunks(diff: FileDiff): number {
  return diff.hunks.filter((l) => l.startsWith("@@")).length;
}

function splitLines(text: string): string[] {
  if (text === "") return [];
  const lines = text.split("\n");
  if (lines[lines.length - 1] === "") lines.pop();
  return lines;
}

function replaceAll(a: string[], b: string[]): Op[] {
  return [...a.map((text) => ({ op: "-" as const, text })), ...b.map((text) => ({ op: "+" as const, text }))];
}

/** Longest-common-subsequence diff; files edited by the stand-in are small. */
function lineDiff(a: string[], b: string[]): Op[] {
  const n = a.length;
  const m = b.length;
  const lcs: Uint32Array[] = Array.from({ length: n + 1 }, () => new Uint32Array(m + 1));
  for (let i = n - 1; i >= 0; i--) {
    for (let j = m - 1; j >= 0; j--) {
      lcs[i]![j] = a[i] === b[j] ? lcs[i + 1]![j + 1]! + 1 : Math.max(lcs[i + 1]![j]!, lcs[i]![j + 1]!);
    }
  }
  const ops: Op[] = [];
  let i = 0;
  let j = 0;
  while (i < n && j < m) {
    if (a[i] === b[j]) {
      ops.push({ op: " ", text: a[i]! });
      i++;
      j++;
    } else if (lcs[i + 1]![j]! >= lcs[i]![j + 1]!) ops.push({ op: "-", text: a[i++]! });
    else ops.push({ op: "+", text: b[j++]! });
  }
  while (i < n) ops.push({ op: "-", text: a[i++]! });
  while (j < m) ops.push({ op: "+", text: b[j++]! });
  return ops;
}

function toHunks(ops: Op[]): string[] {
  const changed = ops.map((o, k) => (o.op === " " ? -1 : k)).filter((k) => k >= 0);
  if (changed.length === 0) return [];
  // Group changes whose context windows touch.
  const groups: [number, number][] = [];
  for (const k of changed) {
    const last = groups[groups.length - 1];
    if (last && k - last[1] <= CONTEXT * 2 + 1) last[1] = k;
    else groups.push([k, k]);
  }
  // Line numbers before each op, on both sides.
  const oldAt: number[] = [];
  const newAt: number[] = [];
  let o = 1;
  let nw = 1;
  for (const op of ops) {
    oldAt.push(o);
    newAt.push(nw);
    if (op.op !== "+") o++;
    if (op.op !== "-") nw++;
  }
  const out: string[] = [];
  for (const [first, last] of groups) {
    const from = Math.max(0, first - CONTEXT);
    const to = Math.min(ops.length - 1, last + CONTEXT);
    const slice = ops.slice(from, to + 1);
    const oldCount = slice.filter((x) => x.op !== "+").length;
    const newCount = slice.filter((x) => x.op !== "-").length;
    // An empty side starts one line earlier, as unified diffs write it.
    const oldStart = oldCount === 0 ? oldAt[from]! - 1 : oldAt[from]!;
    const newStart = newCount === 0 ? newAt[from]! - 1 : newAt[from]!;
    out.push(`@@ -${oldStart},${oldCount} +${newStart},${newCount} @@`);
    for (const x of slice) out.push(x.op + x.text);
  }
  return out;
}
