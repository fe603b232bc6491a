// Double dollar signs mean display math even within a line ("\[ x \]" written
// on one line becomes "$$ x $$"); the parser only makes a display block when
// the dollars stand on lines of their own, so the rest is marked here.
import type { Root } from "mdast";
import type { VFile } from "vfile";

type Node = { type: string; position?: { start: { offset?: number } }; children?: Node[]; data?: Record<string, unknown> };

function mark(node: Node, source: string): void {
  if (node.type === "inlineMath") {
    const offset = node.position?.start.offset;
    if (offset !== undefined && source.startsWith("$$", offset)) {
      node.data = { ...node.data, hProperties: { className: ["language-math", "math-display"] } };
    }
    return;
  }
  node.children?.forEach((child) => mark(child, source));
}

export default function remarkDisplayMath() {
  return (tree: Root, file: VFile) => mark(tree as Node, String(file.value));
}
