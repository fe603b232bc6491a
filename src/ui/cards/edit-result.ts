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

// "edited src/a.ts (3 replacements)": the name is the shortest run before " (".
const EDITED_HEADER = /^edited\s+(.+?)\s+\(/;
// Both counts are required: a header without them is not trusted to renumber.
const HUNK_HEADER = /^@@\s+-(\d+),\d+\s+\+(\d+),\d+\s+@@/;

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
      const m = EDITED_HEADER.exec(line);
      if (m) filename = m[1];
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
