// TeX typesetting, loaded with its style sheet and fonts when the first
// formula is drawn.
import rehypeKatex from "rehype-katex";
import type { Pluggable } from "unified";
import "katex/dist/katex.min.css";

// Broken TeX shows its source in the error colour instead of failing the block.
export const REHYPE_KATEX: Pluggable = [rehypeKatex, { errorColor: "var(--danger)", strict: "ignore" }];
