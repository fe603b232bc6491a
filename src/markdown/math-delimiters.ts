// The Markdown parser would eat the backslash of "\[" and "\(" (they are
// escapes there), so TeX's bracket delimiters are turned into dollar signs
// before parsing.

// "\\[" is TeX's line break with extra spacing (as in `a \\[2pt] b`) and
// must survive; listing it first makes the scan step over it unchanged.
const DELIMITER = /\\\\\[|\\[[\]()]/g;

function replaceDelimiters(text: string): string {
  if (!text.includes("\\")) return text;
  return text.replace(DELIMITER, (m) => {
    if (m.length === 3) return m;
    return m[1] === "[" || m[1] === "]" ? "$$" : "$";
  });
}

// A code span: a run of backticks up to the next run of the same length,
// within one paragraph.
const CODE_SPAN = /(?<!`)(`+)(?!`)(?:(?!\n[ \t]*\n)[\s\S])*?(?<!`)\1(?!`)/g;

function replaceOutsideCodeSpans(text: string): string {
  if (!text.includes("\\")) return text;
  let out = "";
  let from = 0;
  CODE_SPAN.lastIndex = 0;
  for (let m = CODE_SPAN.exec(text); m; m = CODE_SPAN.exec(text)) {
    out += replaceDelimiters(text.slice(from, m.index)) + m[0];
    from = m.index + m[0].length;
  }
  return out + replaceDelimiters(text.slice(from));
}

const FENCE_OPEN = /^[ \t]*(`{3,}|~{3,})(.*)$/;

/**
 * Turns `\[ \]` into `$$` and `\( \)` into `$`, leaving `\\[` alone. Code
 * (fenced blocks and code spans) is left exactly as written: a regular
 * expression such as `\[(\d+)\]` in a code block must show and copy as is.
 */
export function normalizeMathDelimiters(text: string): string {
  if (!text.includes("\\")) return text;
  const lines = text.split("\n");
  const out: string[] = [];
  let prose: string[] = [];
  let fence: string | null = null;
  const flushProse = () => {
    if (prose.length > 0) out.push(replaceOutsideCodeSpans(prose.join("\n")));
    prose = [];
  };
  for (const line of lines) {
    if (fence !== null) {
      out.push(line);
      const close = line.trim();
      if (close.length >= fence.length && close[0] === fence[0] && /^(`+|~+)$/.test(close)) fence = null;
      continue;
    }
    const open = FENCE_OPEN.exec(line);
    // An info string with a backtick makes a backtick line a code span, not a fence.
    if (open && !(open[1][0] === "`" && open[2].includes("`"))) {
      flushProse();
      out.push(line);
      fence = open[1];
      continue;
    }
    prose.push(line);
  }
  flushProse();
  return out.join("\n");
}
