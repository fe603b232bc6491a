// GFM and math for the parser only. remark-gfm and remark-math also register
// their Markdown writers, which pull mdast-util-to-markdown and its table
// writer into the first script the page evaluates; nothing here writes
// Markdown from a tree.
import { gfmFromMarkdown } from "mdast-util-gfm";
import { mathFromMarkdown } from "mdast-util-math";
import { gfm } from "micromark-extension-gfm";
import { math } from "micromark-extension-math";
import type { Processor } from "unified";

type Extensions = { micromarkExtensions?: unknown[]; fromMarkdownExtensions?: unknown[] };

function addSyntax(processor: Processor, micromark: unknown, fromMarkdown: unknown): void {
  const data = processor.data() as Extensions;
  (data.micromarkExtensions ??= []).push(micromark);
  (data.fromMarkdownExtensions ??= []).push(fromMarkdown);
}

/** Tables, task items, strikethrough, autolinks and footnotes, as remark-gfm reads them. */
export function remarkGfmSyntax(this: Processor): void {
  addSyntax(this, gfm(), gfmFromMarkdown());
}

/** `$…$` and `$$…$$`, as remark-math reads them. */
export function remarkMathSyntax(this: Processor): void {
  addSyntax(this, math(), mathFromMarkdown());
}
