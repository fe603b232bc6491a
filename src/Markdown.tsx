// The one renderer for agent text. A growing answer is rendered block by
// block so that each frame re-reads only the block still being written.
import { memo, useMemo, useRef } from "react";
import { splitBlocks, type BlockSplit } from "./markdown/block-splitter";
import { normalizeMathDelimiters } from "./markdown/math-delimiters";
import { MarkdownBlock } from "./markdown/MarkdownBlock";
import "katex/dist/katex.min.css";
import "./markdown/markdown.css";

export { WorkspaceProvider } from "./markdown/workspace";
export { CodeView } from "./CodeView";

export const Markdown = memo(function Markdown({ text }: { text: string }) {
  const split = useRef<BlockSplit | null>(null);
  const blocks = useMemo(() => {
    split.current = splitBlocks(split.current, normalizeMathDelimiters(text));
    return split.current.blocks;
  }, [text]);
  return (
    <div className="md">
      {blocks.map((source, i) => (
        // Closed blocks keep their index and source, so they are not redrawn.
        <MarkdownBlock key={i} source={source} />
      ))}
    </div>
  );
});
