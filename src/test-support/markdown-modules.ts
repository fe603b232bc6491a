// The renderer's late modules (TeX typesetter, code highlighter), loaded up
// front for tests that check what they draw.
import { KATEX } from "../markdown/block";
import { HIGHLIGHTER } from "../markdown/code/grammars";

export const loadMarkdownModules = (): Promise<unknown> => Promise.all([KATEX.load(), HIGHLIGHTER.load()]);
