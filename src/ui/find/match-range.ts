// The drawn text of a found match. Matches are counted over the stored items;
// on the page the same item's shown texts are walked for the same occurrence.
import { foldCase, occurrences } from "./find-matches";

/** The parts of an item that show its texts (shown-texts in find-matches.ts), in the same order. */
export const SEARCHED_TEXT = ".user-text, .assistant-text, .error-message, .warning-text, .status-item";

interface TextRun {
  text: string;
  nodes: Text[];
  /** Where each node starts in `text`. */
  starts: number[];
}

function runOf(region: Element): TextRun {
  const walker = region.ownerDocument.createTreeWalker(region, NodeFilter.SHOW_TEXT);
  const run: TextRun = { text: "", nodes: [], starts: [] };
  for (let node = walker.nextNode() as Text | null; node; node = walker.nextNode() as Text | null) {
    run.nodes.push(node);
    run.starts.push(run.text.length);
    run.text += node.data;
  }
  return run;
}

/** The text node holding offset `at` of the run, and the offset inside it; an end offset stays in the node it ends. */
function pointAt(run: TextRun, at: number, isEnd: boolean): [Text, number] {
  let i = run.nodes.length - 1;
  while (i > 0 && (isEnd ? run.starts[i] >= at : run.starts[i] > at)) i--;
  return [run.nodes[i], at - run.starts[i]];
}

/**
 * The range of occurrence `nth` of `query` in the shown texts of `item` (an
 * item's drawn element); the last one there is when the page shows fewer
 * (Markdown drawn differs a little from its source); null when it shows none.
 */
export function matchRange(item: Element, query: string, nth: number): Range | null {
  const folded = foldCase(query);
  let last: { run: TextRun; at: number } | null = null;
  let seen = 0;
  for (const region of item.querySelectorAll(SEARCHED_TEXT)) {
    const run = runOf(region);
    for (const at of occurrences(run.text, folded)) {
      last = { run, at };
      if (seen++ === nth) return rangeOf(run, at, folded.length);
    }
  }
  return last && rangeOf(last.run, last.at, folded.length);
}

function rangeOf(run: TextRun, at: number, length: number): Range {
  const range = run.nodes[0].ownerDocument.createRange();
  range.setStart(...pointAt(run, at, false));
  range.setEnd(...pointAt(run, at + length, true));
  return range;
}
