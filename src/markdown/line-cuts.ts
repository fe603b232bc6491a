// Most cuts of a streaming answer can be read off its lines, without the
// parser: a line at the left edge after a blank line starts a new top-level
// block unless a fence or a formula is still open. Reading lines costs
// microseconds where the parser costs milliseconds per thousand characters
// (several times more in the page's engine than in Node), and a fast stream
// made the parser a fifth of the window's time.
//
// Only cuts the lines prove are given: at a line that may be read another way
// (raw HTML, which may hold blank lines; TeX delimiters, which turn into
// dollar signs before parsing; a fence in a list item or a quote) the
// reading stops, and the parser decides the rest.

const BLANK = /^[ \t]*\r?$/;
// A list item may go on past a blank line with its next item.
const LIST_ITEM = /^(?:[-+*]|\d{1,9}[.)])(?:[ \t]|\r?$)/;
// Indented code may go on past blank lines, so no cut follows it.
const INDENTED = /^(?: {4}|[ \t]*\t)/;
const TEX_DELIMITER = /\\[[\]()]/;
const RAW_HTML = /^ {0,3}</;
// A fence after indentation or a container's marks may sit in a list item or a
// quote, whose end, fence left open, takes the blank lines after it along.
const CONTAINED_FENCE = /^[ \t>*+\-\d.)]+(?:`{3}|~{3}|\$\$)/;
const BACKTICK_FENCE = /^(`{3,})[^`]*$/;
const TILDE_FENCE = /^(~{3,})/;
const MATH_FENCE = /^(\$\$+)[ \t]*\r?$/;

interface Fence {
  /** "`", "~" or "$". */
  char: string;
  size: number;
}

const STOP = "stop";

/** The fence a line at the left edge opens, none, or `STOP` when the line may be read another way. */
function opens(line: string): Fence | null | typeof STOP {
  if (RAW_HTML.test(line) || CONTAINED_FENCE.test(line)) return STOP;
  const open = BACKTICK_FENCE.exec(line) ?? TILDE_FENCE.exec(line) ?? MATH_FENCE.exec(line);
  if (open) return { char: open[1][0], size: open[1].length };
  // Dollar signs that open a formula with more on the line.
  return line.startsWith("$$") ? STOP : null;
}

function closes(line: string, fence: Fence): boolean {
  let at = 0;
  while (at < 3 && line[at] === " ") at++;
  let size = 0;
  while (line[at + size] === fence.char) size++;
  return size >= fence.size && BLANK.test(line.slice(at + size));
}

export interface LineCuts {
  /**
   * Offsets of the lines that certainly start a top-level block after a
   * blank line: a subset of the parser's cuts (`blockCuts`).
   */
  cuts: number[];
  /** Whether every whole line was read; if not, the lines after the last cut may hold more. */
  complete: boolean;
}

/** The cuts the whole lines of `text` prove; `text` starts at the start of a top-level block. */
export function lineCuts(text: string): LineCuts {
  const cuts: number[] = [];
  let fence: Fence | null = null;
  let afterBlank = false;
  let afterIndented = false;
  // A cut needs a block before it: blank lines at the start are no block.
  let afterBlock = false;
  for (let at = 0, end = text.indexOf("\n"); end >= 0; at = end + 1, end = text.indexOf("\n", at)) {
    const line = text.slice(at, end);
    if (TEX_DELIMITER.test(line)) return { cuts, complete: false };
    const blank = BLANK.test(line);
    if (fence !== null) {
      if (closes(line, fence)) fence = null;
    } else if (!blank) {
      const edge = line[0] !== " " && line[0] !== "\t";
      if (afterBlock && afterBlank && edge && !afterIndented && !LIST_ITEM.test(line)) cuts.push(at);
      const open = opens(line);
      if (open === STOP) return { cuts, complete: false };
      fence = open;
    }
    if (!blank) {
      afterIndented = INDENTED.test(line);
      afterBlock = true;
    }
    afterBlank = blank;
  }
  return { cuts, complete: true };
}
