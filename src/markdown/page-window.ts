// A long answer drawn a window of pages at a time keeps most of its text out
// of the document. What needs a place in that text (the find bar) asks the
// answer's element for its window: which part of the source is drawn, and to
// draw the part holding a given offset.

export interface PageWindow {
  /** The source offsets [from, to) of the pages drawn now. */
  drawn(): { from: number; to: number };
  /** Brings the page holding source offset `offset` to the top of the view. */
  show(offset: number): void;
  /** Reads the view now, after it was moved on purpose. */
  note(): void;
}

const windows = new WeakMap<Element, PageWindow>();

export function registerPageWindow(element: Element, window: PageWindow): () => void {
  windows.set(element, window);
  return () => {
    if (windows.get(element) === window) windows.delete(element);
  };
}

/** The window of a `.md` element drawn a part at a time, if it is. */
export function pageWindowOf(element: Element): PageWindow | undefined {
  return windows.get(element);
}
