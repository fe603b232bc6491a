// Marks the current match. The engine's custom highlights paint a range
// without touching the document (nothing to undo when the answer redraws);
// where they are missing, boxes over the range's lines stand in, placed in
// the thread's column (a positioned box) so they scroll with the text.

const NAME = "find-match";

interface HighlightRegistry {
  set(name: string, highlight: unknown): void;
  delete(name: string): void;
}

function registry(): HighlightRegistry | null {
  const css = (globalThis as { CSS?: { highlights?: HighlightRegistry } }).CSS;
  const Highlight = (globalThis as { Highlight?: unknown }).Highlight;
  return css?.highlights && typeof Highlight === "function" ? css.highlights : null;
}

/** Marks `range`, drawn inside `layer` (a positioned box); the answer takes the mark away again. */
export function markMatch(range: Range, layer: HTMLElement): () => void {
  const highlights = registry();
  if (highlights) {
    const Highlight = (globalThis as unknown as { Highlight: new (range: Range) => unknown }).Highlight;
    highlights.set(NAME, new Highlight(range));
    return () => highlights.delete(NAME);
  }
  const origin = layer.getBoundingClientRect();
  const boxes: HTMLElement[] = [];
  for (const rect of range.getClientRects()) {
    const box = layer.ownerDocument.createElement("div");
    box.className = "find-mark";
    box.style.top = `${rect.top - origin.top}px`;
    box.style.left = `${rect.left - origin.left}px`;
    box.style.width = `${rect.width}px`;
    box.style.height = `${rect.height}px`;
    layer.appendChild(box);
    boxes.push(box);
  }
  return () => boxes.forEach((box) => box.remove());
}
