// Raw HTML in agent text is shown, never interpreted. A block of it (a
// comment, a <div> on its own lines) becomes a paragraph of literal text with
// its line breaks kept, instead of loose text running into its neighbours.
// HTML inside a line is left to react-markdown, which shows it as text.
import type { Html, Paragraph, Root, RootContent } from "mdast";

type Parent = { children: RootContent[] };

const FLOW_PARENTS = new Set(["root", "blockquote", "listItem", "footnoteDefinition"]);

function asText(node: Html): Paragraph {
  return {
    type: "paragraph",
    children: [{ type: "text", value: node.value }],
    data: { hProperties: { className: ["md-raw-html"] } },
    position: node.position,
  };
}

function visit(node: Parent & { type: string }): void {
  const flow = FLOW_PARENTS.has(node.type);
  node.children = node.children.map((child) => {
    if (flow && child.type === "html") return asText(child);
    if ("children" in child) visit(child as Parent & { type: string });
    return child;
  });
}

export default function remarkHtmlAsText() {
  return (tree: Root) => visit(tree);
}
