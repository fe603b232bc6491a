// The drawn text of a found match. Matches are counted over the stored items;
// on the page, the item's region showing that text is walked for the same
// occurrence (Markdown drawn differs a little from its source: when the page
// shows fewer, the last one it shows stands in).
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

/** The range of occurrence `nth` of `query` in the text drawn inside `region` (or its last one); null when it shows none. */
export function regionMatchRange(region: Element, query: string, nth: number): Range | null {
  const run = runOf(region);
  const folded = foldCase(query);
  const at = occurrences(run.text, folded);
  if (at.length === 0) return null;
  return rangeOf(run, at[Math.min(nth, at.length - 1)], folded.length);
}

function rangeOf(run: TextRun, at: number, length: number): Range {
  const range = run.nodes[0].ownerDocument.createRange();
  range.setStart(...pointAt(run, at, false));
  range.setEnd(...pointAt(run, at + length, true));
  return range;
}
