// The file-reference grammar: which words in agent text name a source file
// (optionally at a line), so they can be opened in the editor.

export const KNOWN_EXTS = [
  "ts", "tsx", "mts", "cts", "js", "jsx", "mjs", "cjs", "py", "pyi", "rs", "go", "json", "jsonc",
  "md", "mdx", "css", "scss", "less", "html", "htm", "xml", "svg", "yaml", "yml", "toml", "sh",
  "bash", "zsh", "fish", "sql", "rb", "java", "kt", "swift", "c", "cpp", "cc", "cxx", "h", "hpp",
  "hxx", "cs", "php", "lua", "dart", "ex", "exs", "erl", "hs", "clj", "cljs", "zig", "vue", "svelte",
  "graphql", "gql", "proto",
] as const;

export interface FileRef {
  /** The path as written. */
  path: string;
  /** The line reference without its colon: "12", "12:5", "12-20", "12:5-20". */
  line?: string;
}

// Longest first so that the alternation reads naturally; the boundary checks
// after it make the result independent of the order anyway.
const EXT = [...KNOWN_EXTS].sort((a, b) => b.length - a.length).join("|");
export const PATH_SEG = String.raw`[\p{L}\p{N}_.@()+~%#=-]+`;
const SEP = String.raw`[\\/]`;
const FILE_NAME = String.raw`${PATH_SEG}\.(?:${EXT})`;
// A path never starts with "(": in "(see src/a.ts)" the parenthesis is the
// boundary before the path, not part of its first segment.
const REF =
  String.raw`(?!\()(?:` +
  String.raw`[A-Za-z]:${SEP}(?:${PATH_SEG}${SEP})*${FILE_NAME}` +
  String.raw`|\/(?:${PATH_SEG}${SEP})*${FILE_NAME}` +
  String.raw`|(?:\.\.?${SEP})?(?:${PATH_SEG}${SEP})+${FILE_NAME}` +
  String.raw`|${FILE_NAME})`;
const LINE = String.raw`\d+(?::\d+)?(?:-\d+)?`;

const WHOLE = new RegExp(String.raw`^(${REF})(?::(${LINE}))?$`, "u");
// The boundary character before a reference is consumed (and given back as
// text); the one after is only looked at, so it can start the next match.
const RUNNING = new RegExp(
  String.raw`([\s\x60"'(\[]|^)(${REF})(?::(${LINE}))?(?=[\s.,;!?\])'"\x60]|$)`,
  "gu",
);

/** The whole string as a file reference with optional line, or null. */
export function parseFileRef(text: string): FileRef | null {
  const m = WHOLE.exec(text);
  if (!m) return null;
  return m[2] === undefined ? { path: m[1] } : { path: m[1], line: m[2] };
}

/**
 * Running text cut into plain pieces and file references, in order. A text
 * without references comes back as the same single string.
 */
export function splitFilePaths(text: string): Array<string | FileRef> {
  const parts: Array<string | FileRef> = [];
  let from = 0;
  RUNNING.lastIndex = 0;
  for (let m = RUNNING.exec(text); m; m = RUNNING.exec(text)) {
    const pathStart = m.index + m[1].length;
    if (pathStart > from) parts.push(text.slice(from, pathStart));
    parts.push(m[3] === undefined ? { path: m[2] } : { path: m[2], line: m[3] });
    from = RUNNING.lastIndex;
  }
  if (parts.length === 0) return [text];
  if (from < text.length) parts.push(text.slice(from));
  return parts;
}

// The host takes a line as an unsigned 32-bit number and refuses the whole
// open for a larger one; past it, the file opens at its top instead.
const LAST_LINE = 0xffff_ffff;

/** The line to open: the number before the first colon or hyphen of a line reference. */
export function lineToOpen(line: string | undefined): number | null {
  if (line === undefined) return null;
  const n = parseInt(line, 10);
  return Number.isNaN(n) || n > LAST_LINE ? null : n;
}

/** What a pill shows and copies: the path, plus ":" and the line reference. */
export function fileRefText(ref: FileRef): string {
  return ref.line === undefined ? ref.path : `${ref.path}:${ref.line}`;
}
