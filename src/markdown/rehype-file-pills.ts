// Marks file paths mentioned in prose so they render as file pills. Only the
// text of paragraphs, list items and table body cells is searched, including
// emphasis inside them; links, code and math are never entered, and headings
// and header cells are left as written.
import type { Element, ElementContent, Root, RootContent } from "hast";
import { splitFilePaths } from "./file-ref";

export const FILE_PILL_TAG = "file-pill";

const PROSE = new Set(["p", "li", "td"]);
const INLINE = new Set(["em", "strong", "del"]);

function pillsIn(children: ElementContent[]): ElementContent[] {
  let out: ElementContent[] | null = null;
  children.forEach((child, i) => {
    let replacement: ElementContent[] | null = null;
    if (child.type === "text") {
      const parts = splitFilePaths(child.value);
      if (parts.length > 1 || typeof parts[0] !== "string") {
        replacement = parts.map((part) =>
          typeof part === "string"
            ? { type: "text", value: part }
            : {
                type: "element",
                tagName: FILE_PILL_TAG,
                properties: part.line === undefined ? { dataPath: part.path } : { dataPath: part.path, dataLine: part.line },
                children: [],
              },
        );
      }
    } else if (child.type === "element" && INLINE.has(child.tagName)) {
      const inner = pillsIn(child.children);
      if (inner !== child.children) replacement = [{ ...child, children: inner }];
    }
    if (replacement) {
      out ??= children.slice(0, i);
      out.push(...replacement);
    } else if (out) {
      out.push(child);
    }
  });
  return out ?? children;
}

function walk(node: Root | Element): void {
  if (node.type === "element" && PROSE.has(node.tagName)) node.children = pillsIn(node.children);
  for (const child of node.children as RootContent[]) {
    if (child.type === "element" && child.tagName !== "pre" && child.tagName !== "code" && child.tagName !== "a") {
      walk(child);
    }
  }
}

export default function rehypeFilePills() {
  return (tree: Root) => walk(tree);
}
