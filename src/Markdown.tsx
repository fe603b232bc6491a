// The one renderer for agent text. A growing answer is rendered block by
// block so that each frame re-reads only the block still being written.
import { memo, useMemo, useRef } from "react";
import { splitBlocks, type BlockSplit } from "./markdown/block-splitter";
import { MarkdownBlock } from "./markdown/MarkdownBlock";
import "katex/dist/katex.min.css";
import "./markdown/markdown.css";

export { WorkspaceProvider } from "./markdown/workspace";
export { CodeView } from "./CodeView";

// Blocks are grouped in pages of this many, so a frame of a long answer
// compares a few dozen pages instead of thousands of blocks.
const PAGE = 64;

const Page = memo(function Page({ blocks }: { blocks: readonly string[] }) {
  return blocks.map((source, i) => <MarkdownBlock key={i} source={source} />);
});

export const Markdown = memo(function Markdown({ text }: { text: string }) {
  const split = useRef<BlockSplit | null>(null);
  const full = useRef<(readonly string[])[]>([]);
  const pages = useMemo(() => {
    const next = splitBlocks(split.current, text);
    split.current = next;
    // Closed blocks only ever grow at the end, unless the split started over.
    if (next.done.length < full.current.length * PAGE) full.current = [];
    // A full page of closed blocks never changes again: keeping its array
    // lets its memoised view be skipped.
    while ((full.current.length + 1) * PAGE <= next.done.length) {
      const start = full.current.length * PAGE;
      full.current.push(next.done.slice(start, start + PAGE));
    }
    const open = next.blocks.slice(full.current.length * PAGE);
    return open.length > 0 ? [...full.current, open] : full.current.slice();
  }, [text]);
  return (
    <div className="md">
      {pages.map((blocks, i) => (
        <Page key={i} blocks={blocks} />
      ))}
    </div>
  );
});
