// The text area grows with its content: two rows for short drafts, then one
// row per line up to fifteen, then it scrolls.

export const DEFAULT_COMPOSER_ROWS = 2;
export const AUTOSIZE_COMPOSER_ROWS = 5;
export const MAX_COMPOSER_ROWS = 15;
const FALLBACK_LINE_HEIGHT = 20;

export interface ComposerTextareaSizing {
  /** Pixels, padding included. */
  height: number;
  scroll: boolean;
}

/**
 * Short drafts keep two rows (so the box does not jump on every line break);
 * from five rows of content the box follows it up to the maximum.
 */
export function getComposerTextareaSizing(
  contentRows: number,
  lineHeight: number,
  verticalPadding: number,
): ComposerTextareaSizing {
  const rows = Math.max(1, Math.ceil(contentRows));
  const visible = rows < AUTOSIZE_COMPOSER_ROWS ? DEFAULT_COMPOSER_ROWS : Math.min(rows, MAX_COMPOSER_ROWS);
  return { height: visible * lineHeight + verticalPadding, scroll: rows > visible };
}

const px = (value: string) => {
  const n = parseFloat(value);
  return Number.isFinite(n) ? n : 0;
};

/** Measures the text area's content and sets its height and scrolling. */
export function applyComposerTextareaAutosize(el: HTMLTextAreaElement): void {
  const style = getComputedStyle(el);
  const lineHeight = px(style.lineHeight) || FALLBACK_LINE_HEIGHT;
  const padding = px(style.paddingTop) + px(style.paddingBottom);
  el.style.height = "auto";
  const content = el.scrollHeight;
  const rows = Math.ceil(Math.max(content - padding, lineHeight) / lineHeight);
  const sizing = getComposerTextareaSizing(rows, lineHeight, padding);
  el.style.height = `${sizing.height}px`;
  el.style.overflowY = sizing.scroll ? "auto" : "hidden";
}
