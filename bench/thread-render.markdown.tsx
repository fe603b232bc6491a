// Stands in for src/markdown/markdown.tsx in the thread-render bench page: the real block
// renderer, or (while the page asks for it) a naive render that parses the
// whole text again on every change.
import { memo } from "react";
import { Markdown as BlockMarkdown } from "../src/markdown/markdown.tsx";
import { MarkdownBlock } from "../src/markdown/block.tsx";
import { normalizeMathDelimiters } from "../src/markdown/math-delimiters.ts";


declare global {
  interface Window {
    __naiveMarkdown?: boolean;
  }
}

export const Markdown = memo(function Markdown({ text }: { text: string }) {
  if (!window.__naiveMarkdown) return <BlockMarkdown text={text} />;
  return (
    <div className="md">
      <MarkdownBlock source={normalizeMathDelimiters(text)} />
    </div>
  );
});
