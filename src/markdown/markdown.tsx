// The one renderer for agent text. A growing answer is rendered block by
// block so that each frame re-reads only the block still being written.
import { memo, useContext, useEffect, useLayoutEffect, useMemo, useReducer, useRef } from "react";
import { splitBlocks, type BlockSplit } from "./block-splitter";
import { MarkdownBlock } from "./block";
import { registerPageWindow } from "./page-window";
import { closePages, lastPageStart } from "./pages";
import { drawBudget, frameBudget, nextDrawBudget, skipsToNewest, STREAM_QUIET_MS } from "./draw-budget";
import { estimateTextHeight } from "../ui/thread/item-height";
import { ThreadFollowing, ThreadScroller } from "../ui/thread/thread-scroller";
import { useItemWindow } from "../ui/thread/use-item-window";
import "./markdown.css";

export { WorkspaceProvider } from "./workspace";
export { CodeView } from "./code/view";

/**
 * An answer of this many pages is drawn a window at a time, like a long
 * thread: only the pages near the view are in the document, so a long answer
 * costs memory for what is on screen, not for all it says.
 */
export const WINDOW_MIN_PAGES = 3;

const NO_SCROLLER = { current: null };

function estimatePage(blocks: readonly string[]): number {
  let height = 0;
  for (const block of blocks) height += estimateTextHeight(block) + 12;
  return height;
}

/** `openLast`: the page's last block is the text's open end, still being written. */
const Page = memo(function Page({ blocks, openLast = false }: { blocks: readonly string[]; openLast?: boolean }) {
  return blocks.map((source, i) => <MarkdownBlock key={i} source={source} open={openLast && i === blocks.length - 1} />);
});

/**
 * The closed blocks to draw, as their count and total length: every one that
 * lies within the text already on screen (`shownLength`; nothing shown yet:
 * all of them), then blocks worth at most the budget more. Parsing and
 * drawing Markdown costs milliseconds per thousand characters, so a stream
 * faster than the page can draw (a burst of held-back output, a fast model)
 * is drawn over the following frames instead of in one frame that freezes
 * the window. Blocks before `skipTo` count as drawn: pages the view will
 * never stand on while it follows the end.
 */
export function blocksToDraw(
  done: readonly string[],
  shownLength: number | null,
  budget = drawBudget.chars,
  skipTo = 0,
): { count: number; length: number } {
  let count = 0;
  let length = 0;
  const limit = shownLength ?? Infinity;
  while (count < done.length && (length + done[count].length <= limit || count < skipTo)) length += done[count++].length;
  const shown = length;
  while (count < done.length && length - shown < budget) length += done[count++].length;
  return { count, length };
}

/**
 * `windowPages`: a long text may be drawn a window of pages at a time (inside
 * the thread), while it grows too: while the thread follows its end, the
 * window draws the last pages. `streaming`: the text is being written now, so
 * what is there when it is first drawn is the start of a stream, drawn a
 * budget at a time like the rest (a fast stream's first batch can be pages).
 */
export const Markdown = memo(function Markdown({
  text,
  windowPages = false,
  streaming = false,
}: {
  text: string;
  windowPages?: boolean;
  streaming?: boolean;
}) {
  const split = useRef<BlockSplit | null>(null);
  // Whether the text has changed since it was first drawn: its open end is being written
  // (a text first seen whole, a finished answer, is not).
  const growing = useRef(false);
  // When the text last changed.
  const grewAt = useRef(0);
  // Closed pages of blocks, and how many blocks they hold.
  const full = useRef<(readonly string[])[]>([]);
  const fullBlocks = useRef(0);
  // How much of the text the last render put on screen.
  const shownLength = useRef<number | null>(null);
  // Each frame of catching up is one more render of the same text.
  const [frame, nextFrame] = useReducer((n: number) => n + 1, 0);
  // What this render draws beyond what was on screen, and when it began: once
  // it is in the document, the pace of drawing on this machine.
  const catchUp = useRef({ chars: 0, since: 0 });
  // Only inside the thread, whose scroller is the view the window follows.
  const scroller = useContext(ThreadScroller);
  const following = useContext(ThreadFollowing);
  const { pages, behind, tailOpen, streamFollowed } = useMemo(() => {
    if (split.current === null && streaming) {
      split.current = splitBlocks(null, "");
      shownLength.current = 0;
    }
    if (split.current?.text !== text) {
      growing.current = split.current !== null;
      grewAt.current = performance.now();
    }
    const next = splitBlocks(split.current, text);
    split.current = next;
    const backlog = next.doneLength - (shownLength.current ?? next.doneLength);
    const quiet = performance.now() - grewAt.current >= STREAM_QUIET_MS;
    // The thread follows this text's end, and the text may be drawn a window at a time.
    const followsEnd = scroller !== null && windowPages && following?.() === true;
    const budget = frameBudget(drawBudget.chars, backlog, followsEnd && !quiet);
    // Closed blocks only ever grow at the end, unless the split started over.
    if (fullBlocks.current > 0 && next.done[fullBlocks.current - 1] !== full.current[full.current.length - 1].at(-1)) {
      full.current = [];
      fullBlocks.current = 0;
    }
    // Falling behind a fast stream while the thread follows a windowed answer:
    // the pages between what is drawn and the newest one would be drawn only
    // to be scrolled past, so drawing goes on from the newest page.
    const farBehind = skipsToNewest(backlog, drawBudget.chars, quiet);
    const followedWindow = followsEnd && full.current.length + 1 >= WINDOW_MIN_PAGES;
    const skipTo = farBehind && followedWindow ? lastPageStart(next.done, fullBlocks.current) : 0;
    const { count, length } = blocksToDraw(next.done, shownLength.current, budget, skipTo);
    // A closed page never changes again: keeping its array lets its memoised view be skipped.
    fullBlocks.current = closePages(full.current, next.done, fullBlocks.current, count);
    const behind = count < next.done.length;
    let skipped = 0;
    for (let i = 0; i < skipTo; i++) skipped += next.done[i].length;
    catchUp.current = { chars: length - Math.max(shownLength.current ?? 0, skipped), since: performance.now() };
    shownLength.current = behind ? length : text.length;
    const open = next.done.slice(fullBlocks.current, count);
    // The open tail follows the closed blocks once they are all drawn.
    const withTail = !behind && next.blocks.length > next.done.length;
    if (withTail) open.push(next.blocks[next.blocks.length - 1]);
    return {
      pages: open.length > 0 ? [...full.current, open] : full.current.slice(),
      behind,
      tailOpen: withTail && growing.current,
      streamFollowed: followsEnd && !quiet,
    };
    // `frame` asks for the next step of catching up with the same text.
  }, [text, frame]);
  useLayoutEffect(() => {
    const { chars, since } = catchUp.current;
    if (chars > 0) drawBudget.chars = nextDrawBudget(drawBudget.chars, chars, performance.now() - since);
  }, [pages]);
  useEffect(() => {
    if (!behind) return;
    const id = requestAnimationFrame(nextFrame);
    return () => cancelAnimationFrame(id);
  }, [behind, frame, text]);
  // Once the text stops, the pages around the view are drawn too (see `enterPx` below).
  useEffect(() => {
    if (!streamFollowed) return;
    const id = setTimeout(nextFrame, STREAM_QUIET_MS);
    return () => clearTimeout(id);
  }, [streamFollowed, text]);
  const win = useItemWindow({
    items: pages,
    estimate: estimatePage,
    scrollerRef: scroller ?? NO_SCROLLER,
    minItems: scroller && windowPages ? WINDOW_MIN_PAGES : Infinity,
    // While the view follows a text still arriving, pages above it would be drawn only
    // to scroll away: a jump to the newest page draws only what the view shows. Pages
    // drawn stay while near the view, so its edge hovering at one does not redraw it.
    enterPx: streamFollowed ? 0 : undefined,
    gap: 0,
    following: following ?? undefined,
  });
  const drawn = useRef({ pages, start: win.start, end: win.end });
  drawn.current = { pages, start: win.start, end: win.end };
  const { listRef, scrollToIndex, noteView } = win;
  useLayoutEffect(() => {
    const el = listRef.current;
    if (!el) return;
    const offsetOf = (page: number) => {
      let at = 0;
      for (let i = 0; i < page; i++) for (const block of drawn.current.pages[i]) at += block.length;
      return at;
    };
    return registerPageWindow(el, {
      drawn: () => ({ from: offsetOf(drawn.current.start), to: offsetOf(drawn.current.end) }),
      show: (offset) => {
        const { pages: all } = drawn.current;
        let page = 0;
        while (page < all.length - 1 && offsetOf(page + 1) <= offset) page++;
        scrollToIndex(page);
      },
      note: noteView,
    });
  }, [listRef, scrollToIndex, noteView, win.windowed]);
  if (!win.windowed) {
    const fullPages = full.current.length;
    // A text that grows, or already fills pages, has its open page in a box too: a page
    // that fills up then keeps its view, rather than being drawn again inside a new box.
    const boxOpenPage = growing.current || fullPages > 0;
    return (
      <div className="md" data-drawing={behind || undefined}>
        {pages.map((blocks, i) => {
          const page = <Page key={i} blocks={blocks} openLast={tailOpen && i === pages.length - 1} />;
          if (i >= fullPages && !boxOpenPage) return page;
          // A full page never changes again: out of view, the engine may skip it entirely.
          // Measured already, for the window of pages this text may come to be drawn in.
          return (
            <div className="md-page" data-open={i < fullPages ? undefined : ""} key={i} ref={win.slotRef(i)}>
              {page}
            </div>
          );
        })}
      </div>
    );
  }
  return (
    <div
      ref={win.listRef}
      className="md"
      data-drawing={behind || undefined}
      data-windowed=""
      style={{ paddingTop: win.topPad, paddingBottom: win.bottomPad }}
    >
      {pages.slice(win.start, win.end).map((blocks, n) => (
        <div key={win.start + n} ref={win.slotRef(win.start + n)} className="md-page">
          <Page blocks={blocks} openLast={tailOpen && win.start + n === pages.length - 1} />
        </div>
      ))}
    </div>
  );
});
