// The Markdown parser would eat the backslash of "\[" and "\(" (they are
// escapes there), so TeX's bracket delimiters are turned into dollar signs
// before parsing.
import { remarkGfmSyntax, remarkMathSyntax } from "./plugins/syntax";
import remarkParse from "remark-parse";
import { unified } from "unified";
import type { Nodes } from "mdast";

// "\\[" is TeX's line break with extra spacing (as in `a \\[2pt] b`) and
// must survive; listing it first makes the scan step over it unchanged.
const DELIMITER = /\\\\\[|\\[[\]()]/g;

const CLOSER: Record<string, string> = { "\\[": "\\]", "\\(": "\\)" };

/**
 * Only delimiters that pair up are turned: a lone `\[` written as prose (or
 * one whose `\]` has not arrived yet) stays as it is, since an unclosed `$$`
 * would take everything after it, code fences included, into one formula.
 */
function replaceDelimiters(text: string): string {
  if (!text.includes("\\")) return text;
  // A pair inside a pair (`\[ \( \) \]`), or one that only meets once the pair
  // between its parts is turned (`\[ \( \] \)`), is turned on a later pass:
  // passes run until nothing changes, so normalising the result changes
  // nothing again. Text nests a few levels at most; the bound keeps a
  // pathological answer from costing a pass per level.
  for (let pass = 0; pass < MAX_PASSES; pass++) {
    const next = replacePairs(text);
    // Only an opener a pass left can be turned by the next one, so a text
    // without one (the usual case) is not scanned again just to confirm it.
    const settled = next === text || !(next.includes("\\[") || next.includes("\\("));
    text = next;
    if (settled) break;
  }
  return text;
}

const MAX_PASSES = 16;

function replacePairs(text: string): string {
  const found: Array<{ at: number; token: string }> = [];
  DELIMITER.lastIndex = 0;
  for (let m = DELIMITER.exec(text); m; m = DELIMITER.exec(text)) {
    if (m[0].length === 2) found.push({ at: m.index, token: m[0] });
  }
  let out = "";
  let from = 0;
  for (let i = 0; i < found.length; i++) {
    const closer = CLOSER[found[i].token];
    if (closer === undefined) continue;
    let j = i + 1;
    while (j < found.length && found[j].token !== closer) j++;
    if (j === found.length) continue;
    const dollars = found[i].token === "\\[" ? "$$" : "$";
    out += text.slice(from, found[i].at) + dollars + text.slice(found[i].at + 2, found[j].at) + dollars;
    from = found[j].at + 2;
    i = j;
  }
  return out + text.slice(from);
}

/**
 * Stretches [from, to] of `text` across which TeX delimiters may pair up:
 * from an opener to the closer that brings its kind back to none open (`to`
 * is Infinity while none has). Counting openers and closers is looser than
 * the pairing above (it ignores code, and a pair nested in a pair is paired
 * on a later pass), so every pair lies within a stretch.
 */
export function delimiterStretches(text: string): Array<[number, number]> {
  const stretches: Array<[number, number]> = [];
  const open = { "[": { depth: 0, from: 0 }, "(": { depth: 0, from: 0 } };
  DELIMITER.lastIndex = 0;
  for (let m = DELIMITER.exec(text); m; m = DELIMITER.exec(text)) {
    if (m[0].length !== 2) continue;
    const kind = open[m[0][1] === "[" || m[0][1] === "]" ? "[" : "("];
    if (m[0][1] === "[" || m[0][1] === "(") {
      if (kind.depth++ === 0) kind.from = m.index;
    } else if (kind.depth > 0 && --kind.depth === 0) {
      stretches.push([kind.from, m.index]);
    }
  }
  for (const kind of Object.values(open)) if (kind.depth > 0) stretches.push([kind.from, Infinity]);
  return stretches;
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

// A line that may open a fence (up to three spaces of indentation at the top
// level, more inside list items and quotes).
const FENCE_LINE = /^[ \t>*+\-\d.)]*(`{3,}|~{3,})/m;

const codeParser = unified().use(remarkParse).use(remarkGfmSyntax).use(remarkMathSyntax);

/** Offsets of the code blocks (fenced or indented) as the renderer's parser reads them. */
function codeBlockRanges(text: string): Array<[number, number]> {
  const ranges: Array<[number, number]> = [];
  // An explicit stack: quotes and lists may nest deeper than the call stack allows.
  const stack: Nodes[] = [codeParser.parse(text)];
  while (stack.length > 0) {
    const node = stack.pop()!;
    if (node.type === "code") {
      const start = node.position?.start.offset;
      const end = node.position?.end.offset;
      if (start !== undefined && end !== undefined) ranges.push([start, end]);
    } else if ("children" in node) {
      for (let i = node.children.length - 1; i >= 0; i--) stack.push(node.children[i]);
    }
  }
  return ranges;
}

/**
 * Turns `\[ \]` into `$$` and `\( \)` into `$` where they pair up, leaving
 * `\\[` alone. Code
 * (fenced blocks and code spans) is left exactly as written: a regular
 * expression such as `\[(\d+)\]` in a code block must show and copy as is.
 *
 * Where a code block ends is the parser's call, not a line scan's: a fence
 * opened inside a list item is closed by the end of the item, and what
 * follows is prose again.
 */
export function normalizeMathDelimiters(text: string): string {
  // Only an opener can start a pair; a text without one (code full of other
  // escapes, most of all) is not parsed for its code blocks.
  if (!text.includes("\\[") && !text.includes("\\(")) return text;
  if (!FENCE_LINE.test(text)) return replaceOutsideCodeSpans(text);
  let out = "";
  let from = 0;
  for (const [start, end] of codeBlockRanges(text)) {
    out += replaceOutsideCodeSpans(text.slice(from, start)) + text.slice(start, end);
    from = end;
  }
  return out + replaceOutsideCodeSpans(text.slice(from));
}
