// Turns the text an edit tool reports back into per-file diff rows for the diff card.

export type DiffLine =
  | { t: "hunk"; s: string }
  | { t: "ctx"; l: number; r: number; s: string }
  | { t: "add"; r: number; s: string }
  | { t: "rm"; l: number; s: string };

export interface EditedFile {
  filename: string;
  lines: DiffLine[];
}

// Both counts are required: a header without them is not trusted to renumber.
const HUNK_HEADER = /^@@\s+-(\d+),\d+\s+\+(\d+),\d+\s+@@/;

const BLANK = /\s/;
const LINE_BREAK = /[\r\u2028\u2029]/;

/**
 * "edited src/a.ts (3 replacements)": the name runs from the first non-blank
 * after "edited" to the blanks before the first " (" that follows it. Scanned
 * by hand: the pattern /^edited\s+(.+?)\s+\(/ backtracks in cubic time, and a
 * tool's line of a few thousand blanks froze the page for minutes.
 */
function editedFileName(line: string): string | null {
  const rest = line.slice("edited".length);
  let start = 0;
  while (start < rest.length && BLANK.test(rest[start]!)) start++;
  if (start === 0) return null;
  for (let open = rest.indexOf("(", start); open >= 0; open = rest.indexOf("(", open + 1)) {
    let end = open;
    while (end > start && BLANK.test(rest[end - 1]!)) end--;
    if (end < open && end > start) {
      const name = rest.slice(start, end);
      return LINE_BREAK.test(name) ? null : name;
    }
  }
  return null;
}

export function parseEditResult(result: string): EditedFile[] {
  const files: EditedFile[] = [];
  let filename = "";
  let lines: DiffLine[] = [];
  let oldLine = 0;
  let newLine = 0;

  const flush = () => {
    if (lines.length > 0) files.push({ filename, lines });
    lines = [];
  };

  for (const line of result.split("\n")) {
    if (line.startsWith("edited ") || line.startsWith("multi_edit:")) {
      const name = line.startsWith("edited") ? editedFileName(line) : null;
      if (name !== null) filename = name;
      continue;
    }
    if (line.startsWith("# ")) {
      flush();
      oldLine = 0;
      newLine = 0;
      filename = line.slice(2);
      continue;
    }
    const hunk = HUNK_HEADER.exec(line);
    if (hunk) {
      oldLine = Number(hunk[1]);
      newLine = Number(hunk[2]);
      lines.push({ t: "hunk", s: line });
    } else if (line.startsWith("+") && !line.startsWith("+++")) {
      lines.push({ t: "add", r: newLine++, s: line.slice(1) });
    } else if (line.startsWith("-") && !line.startsWith("---")) {
      lines.push({ t: "rm", l: oldLine++, s: line.slice(1) });
    } else if (line.startsWith(" ")) {
      lines.push({ t: "ctx", l: oldLine++, r: newLine++, s: line.slice(1) });
    }
  }
  flush();
  return files;
}
