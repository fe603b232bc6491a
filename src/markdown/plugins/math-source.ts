// Math while the TeX typesetter is still loading: each formula the parser
// found (the elements the typesetter would replace) is shown as its source, in
// place, and `onMath` is told that the block holds math.
import type { Element, ElementContent, Root, RootContent } from "hast";

const MATH_CLASSES = ["language-math", "math-display", "math-inline"];

function classesOf(el: Element): string[] {
  const cls = el.properties.className;
  return Array.isArray(cls) ? cls.map(String) : [];
}

function textOf(nodes: ElementContent[]): string {
  return nodes.map((n) => (n.type === "text" ? n.value : n.type === "element" ? textOf(n.children) : "")).join("");
}

function source(display: boolean, children: ElementContent[]): Element {
  return {
    type: "element",
    // A span either way, as the typesetter's output is: display math may stand inside a paragraph.
    tagName: "span",
    properties: { className: display ? ["md-math-source", "md-math-source-display"] : ["md-math-source"] },
    children: [{ type: "text", value: textOf(children) }],
  };
}

/** The math element `child` stands for, as its source; null when it is no math. */
function replacement(child: RootContent): Element | null {
  if (child.type !== "element") return null;
  const classes = classesOf(child);
  if (MATH_CLASSES.some((c) => classes.includes(c))) return source(classes.includes("math-display"), child.children);
  // A fenced block of math (```math, or $$ on lines of its own) is a code element inside a pre.
  if (child.tagName === "pre") {
    const code = child.children.find((c): c is Element => c.type === "element" && c.tagName === "code");
    if (code && classesOf(code).includes("language-math")) return source(true, code.children);
  }
  return null;
}

function walk(parent: Root | Element, found: () => void): void {
  parent.children.forEach((child, i) => {
    const swap = replacement(child);
    if (swap) {
      parent.children[i] = swap;
      found();
    } else if (child.type === "element") walk(child, found);
  });
}

export default function rehypeMathSource(options: { onMath: () => void }) {
  return (tree: Root) => walk(tree, options.onMath);
}
