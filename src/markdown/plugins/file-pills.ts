// Marks file paths in agent text so they render as file pills:
// - paths mentioned in the text of paragraphs, list items and table body
//   cells, including emphasis inside them (never in links, code or math;
//   headings and header cells are left as written);
// - inline code that holds nothing but a file reference, unless it is part of
//   a link (a pill is a button, and a button inside a link would do both).
import type { Element, ElementContent, Root, RootContent } from "hast";
import { parseFileRef, splitFilePaths, type FileRef } from "../file-ref";

export const FILE_PILL_TAG = "file-pill";

const PROSE = new Set(["p", "li", "td"]);
const INLINE = new Set(["em", "strong", "del"]);

function pill(ref: FileRef): Element {
  return {
    type: "element",
    tagName: FILE_PILL_TAG,
    properties: ref.line === undefined ? { dataPath: ref.path } : { dataPath: ref.path, dataLine: ref.line },
    children: [],
  };
}

function pillsInText(children: ElementContent[]): ElementContent[] {
  let out: ElementContent[] | null = null;
  children.forEach((child, i) => {
    let replacement: ElementContent[] | null = null;
    if (child.type === "text") {
      const parts = splitFilePaths(child.value);
      if (parts.length > 1 || typeof parts[0] !== "string") {
        replacement = parts.map((part) => (typeof part === "string" ? { type: "text", value: part } : pill(part)));
      }
    } else if (child.type === "element" && INLINE.has(child.tagName)) {
      const inner = pillsInText(child.children);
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

function isMath(code: Element): boolean {
  const classes = code.properties.className;
  return Array.isArray(classes) && classes.includes("language-math");
}

function codeAsPill(code: Element): Element | null {
  if (isMath(code) || code.children.length !== 1 || code.children[0].type !== "text") return null;
  const ref = parseFileRef(code.children[0].value.trim());
  return ref ? pill(ref) : null;
}

function walk(node: Root | Element, inLink: boolean): void {
  if (node.type === "element" && PROSE.has(node.tagName)) node.children = pillsInText(node.children);
  const children = node.children as RootContent[];
  children.forEach((child, i) => {
    if (child.type !== "element" || child.tagName === "pre") return;
    if (child.tagName === "code") {
      const replacement = inLink ? null : codeAsPill(child);
      if (replacement) children[i] = replacement;
      return;
    }
    walk(child, inLink || child.tagName === "a");
  });
}

export default function rehypeFilePills() {
  return (tree: Root) => walk(tree, false);
}
