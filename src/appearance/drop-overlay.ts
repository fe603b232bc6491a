// The full-window veil shown while files are dragged over the window (style in drop-overlay.css).
import { t } from "../i18n";

/** `text` as a CSS string token, for a custom property that `content` reads. */
export function cssString(text: string): string {
  return `"${text.replace(/\\/g, "\\\\").replace(/"/g, '\\"').replace(/\n/g, "\\a ")}"`;
}

/** Shows the veil with its label in the current language; call at drag entry. */
export function showDropOverlay(): void {
  document.body.style.setProperty("--drop-overlay-label", cssString(t("dragDrop.overlay")));
  document.body.dataset.dragOver = "1";
}

/** Hides the veil; call when the drag leaves or drops. */
export function hideDropOverlay(): void {
  delete document.body.dataset.dragOver;
}
