// A streaming answer grows at its end. Parsing and rendering it whole on every
// frame costs time in proportion to its length (about a second for 200 KB), so
// it is cut into top-level blocks: blocks the parser has closed never change
// again and keep their rendering; only the open last block is re-read.
//
// Cuts are read off the lines where they prove one (line-cuts.ts), and come
// from the real parser (same extensions as the renderer) otherwise, run on
// the whole lines of the open tail only: a top-level block that is followed
// by another one is closed for good, so parsing can restart at the next
// block's first line.
// Definitions (reference links, footnotes) reach across blocks, so a text
// that may hold one is rendered whole.
import { remarkGfmSyntax, remarkMathSyntax } from "./plugins/syntax";
import remarkParse from "remark-parse";
import { unified } from "unified";
import type { RootContent } from "mdast";
import { delimiterStretches, normalizeMathDelimiters } from "./math-delimiters";
import { lineCuts } from "./line-cuts";

const parser = unified().use(remarkParse).use(remarkGfmSyntax).use(remarkMathSyntax);

// "[label]: …" or "[^note]: …" at the start of a line, possibly inside list
// items or block quotes. A label holds no unescaped bracket but may hold an
// escaped one ("[a\]]:") and may go on over several lines. Loose on purpose:
// a false hit only costs speed.
const DEFINITION = /^[ \t>*+\-\d.)]*\[(?:[^[\]\\]|\\[^])+\]:/m;

export function mayHaveDefinitions(text: string): boolean {
  return DEFINITION.test(text);
}

/**
 * Where to look for definitions among the lines that changed from `line` on:
 * a label may have begun on an earlier line of the same paragraph (no blank
 * line lies inside a label), but never before `floor`, the end of the closed
 * blocks, which follows a blank line.
 */
function definitionSearchStart(text: string, line: number, floor: number): number {
  let start = line;
  while (start > floor) {
    const prev = text.lastIndexOf("\n", start - 2) + 1;
    if (prev < floor || /^[ \t\r]*$/.test(text.slice(prev, start - 1))) break;
    start = prev;
  }
  return Math.max(start, floor);
}

/**
 * Offsets (line starts) at which `text` may be cut into independently
 * rendered pieces: starts of top-level blocks that follow a blank line.
 * The parser reads a block's first line differently right after some blocks
 * ("4." directly after a paragraph is text, alone it is a list), and around
 * indented code (which may go on past blank lines) even a blank line does not
 * reset it, so no cut is made next to indented code.
 *
 * The text is parsed as the renderer sees it, after math normalisation; that
 * keeps every line break, so cuts are carried back to `text` by line.
 */
export function blockCuts(text: string): number[] {
  const parsed = normalizeMathDelimiters(text);
  const tree = parser.parse(parsed);
  const cuts: number[] = [];
  let previous: RootContent | undefined;
  for (const child of tree.children) {
    const offset = child.position?.start.offset;
    if (offset === undefined) continue;
    const lineStart = parsed.lastIndexOf("\n", offset - 1) + 1;
    const prevEnd = previous?.position?.end.offset;
    if (
      previous &&
      prevEnd !== undefined &&
      lineStart > prevEnd &&
      followsBlankLine(parsed, lineStart) &&
      !isIndentedCode(previous, parsed) &&
      !isIndentedCode(child, parsed)
    ) {
      cuts.push(lineStart);
    }
    previous = child;
  }
  return parsed === text ? cuts : sameLines(parsed, text, cuts);
}

/** Line-start offsets in `from` moved to the starts of the same lines in `to`. */
function sameLines(from: string, to: string, offsets: number[]): number[] {
  const out: number[] = [];
  let fromPos = 0;
  let toPos = 0;
  for (const offset of offsets) {
    while (fromPos < offset) {
      fromPos = from.indexOf("\n", fromPos) + 1;
      toPos = to.indexOf("\n", toPos) + 1;
    }
    out.push(toPos);
  }
  return out;
}

function followsBlankLine(text: string, lineStart: number): boolean {
  if (lineStart === 0) return false;
  const prevLineStart = text.lastIndexOf("\n", lineStart - 2) + 1;
  return /^[ \t\r]*$/.test(text.slice(prevLineStart, lineStart - 1));
}

function isIndentedCode(node: RootContent, text: string): boolean {
  if (node.type !== "code") return false;
  const start = node.position?.start.offset ?? 0;
  return !/^[ \t]*(```|~~~)/.test(text.slice(text.lastIndexOf("\n", start - 1) + 1, start + 3));
}

// A blank line followed by a further line.
const BLANK_THEN_LINE = /(?:^|\n)[ \t\r]*\n/;

/**
 * Whether the whole lines from `from` to `to` may start a block that a cut
 * can be made at. Block structure is read line by line, and a cut is only
 * ever made at a line that follows a blank one; so with no blank line among
 * the new lines and the last one looked at before them, there is no new cut
 * and no need to parse (a stream mostly grows inside a paragraph or a list).
 */
export function mayCutIn(text: string, from: number, to: number): boolean {
  const lastLooked = from > 0 ? text.lastIndexOf("\n", from - 2) + 1 : 0;
  // Up to the last line's end, not including it: a blank last line has no line after it yet.
  return BLANK_THEN_LINE.test(text.slice(lastLooked, to - 1));
}

export interface BlockSplit {
  /** The source text the split was made for. */
  readonly text: string;
  /** Closed blocks, in order; they never change while the text only grows. */
  readonly done: readonly string[];
  /** Total length of the closed blocks: the open tail starts here. */
  readonly doneLength: number;
  /** Length of the whole lines already looked at for cuts. */
  readonly checkedLength: number;
  /** Every block to render: the closed ones, then the open tail (when not empty). */
  readonly blocks: readonly string[];
  /** The text may hold a definition: it is rendered whole from then on. */
  readonly whole: boolean;
}

function make(text: string, done: readonly string[], doneLength: number, checkedLength: number, whole = false): BlockSplit {
  const tail = text.slice(doneLength);
  return { text, done, doneLength, checkedLength, blocks: tail === "" ? done : [...done, tail], whole };
}

function asOneBlock(text: string, whole: boolean): BlockSplit {
  return make(text, [], 0, text.length, whole);
}

/**
 * A text seen for the first time that is at least this long is cut into its
 * blocks at once: a long answer is drawn a part at a time (only the parts near
 * the view), which needs parts; one extra parse is far less than drawing it all.
 */
export const CUT_AT_ONCE_CHARS = 16_000;

/**
 * An open tail this long in which the lines prove no cut is cut by the
 * parser: a long loose list, say, would otherwise be the open block, drawn
 * again whole on every frame.
 */
export const PARSE_TAIL_CHARS = 2_000;

/**
 * The cuts in `tail` (whole lines from the start of a block): those its
 * lines prove; the parser's where the lines cannot be read, or where they
 * prove none in a long tail.
 */
function tailCuts(tail: string, parseTailChars: number): number[] {
  const read = lineCuts(tail);
  if (read.cuts.length > 0) return read.cuts;
  return !read.complete || tail.length >= parseTailChars ? outsideDelimiterStretches(tail, blockCuts(tail)) : [];
}

/**
 * TeX delimiters pair up across the whole text before it is parsed (see
 * math-delimiters.ts): a `\[` whose `\]` comes blocks later makes one formula
 * of all between. A cut there would leave each part to be read alone, and
 * the opener, unpaired, as text; so no cut is made inside such a stretch, nor
 * after an opener whose closer has not come yet.
 */
function outsideDelimiterStretches(tail: string, cuts: number[]): number[] {
  if (cuts.length === 0 || !tail.includes("\\")) return cuts;
  // An opener waiting this long is prose: waiting on would leave the rest of the
  // answer one open block, parsed and drawn again whole at every frame.
  const stretches = delimiterStretches(tail).filter(([from, to]) => to !== Infinity || tail.length - from <= FORMULA_MAX_CHARS);
  return cuts.filter((cut) => !stretches.some(([from, to]) => cut > from && cut <= to));
}

/** The longest a formula between TeX delimiters is waited for. */
export const FORMULA_MAX_CHARS = 4_000;

/** Adds the pieces of `text` from `from` cut at `cuts` (offsets from `from`) to `done`; where the last one ends. */
function takeCuts(done: string[], text: string, from: number, cuts: readonly number[]): number {
  let at = from;
  for (const cut of cuts) {
    done.push(text.slice(at, from + cut));
    at = from + cut;
  }
  return at;
}

/** All of `text` cut into blocks; the last one stays open, as it would be had the text streamed in. */
function cutWhole(text: string, parseTailChars: number): BlockSplit {
  const checked = text.lastIndexOf("\n") + 1;
  const done: string[] = [];
  let from = 0;
  for (let cuts = tailCuts(text.slice(0, checked), parseTailChars); cuts.length > 0; cuts = tailCuts(text.slice(from, checked), parseTailChars)) {
    from = takeCuts(done, text, from, cuts);
  }
  return make(text, done, from, checked);
}

/**
 * The blocks of `text`, reusing `prev` when `text` extends it. A text seen for
 * the first time (or replaced rather than extended) is one block: a finished
 * answer loaded from a session is rendered once, whole, without an extra parse;
 * unless it is long (`CUT_AT_ONCE_CHARS`). Concatenating the blocks always
 * gives `text` back. `parseTailChars`: see `PARSE_TAIL_CHARS`.
 */
export function splitBlocks(prev: BlockSplit | null, text: string, parseTailChars = PARSE_TAIL_CHARS): BlockSplit {
  if (prev && prev.text === text) return prev;
  if (!prev || !text.startsWith(prev.text.slice(0, prev.doneLength))) {
    const whole = mayHaveDefinitions(text);
    return !whole && text.length >= CUT_AT_ONCE_CHARS ? cutWhole(text, parseTailChars) : asOneBlock(text, whole);
  }
  // Only the lines that changed need a look for definitions.
  const changedFrom = text.startsWith(prev.text)
    ? definitionSearchStart(text, prev.text.lastIndexOf("\n") + 1, prev.doneLength)
    : prev.doneLength;
  if (prev.whole || mayHaveDefinitions(text.slice(changedFrom))) return asOneBlock(text, true);
  // Only whole lines are parsed: a line still being written can change what
  // the block before it is ("4" is a paragraph that ends a list, "4. d" a
  // further item of it). So there is nothing new to look at until a line ends.
  const lastBreak = text.lastIndexOf("\n");
  if (lastBreak < prev.checkedLength) return make(text, prev.done, prev.doneLength, prev.checkedLength);
  const checked = lastBreak + 1;
  if (!mayCutIn(text, prev.checkedLength, checked)) return make(text, prev.done, prev.doneLength, checked);
  const tail = text.slice(prev.doneLength, checked);
  const cuts = tailCuts(tail, parseTailChars);
  if (cuts.length === 0) return make(text, prev.done, prev.doneLength, checked);
  const done = [...prev.done];
  return make(text, done, takeCuts(done, text, prev.doneLength, cuts), checked);
}
