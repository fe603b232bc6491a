// Whether the window can be seen. A hidden or minimised window gets
// `data-hidden` on the root, which pauses every animation (base.css); clocks
// that tick follow the same signal through `useDocumentVisible`.

export function isDocumentVisible(): boolean {
  return typeof document === "undefined" || document.visibilityState !== "hidden";
}

function markVisibility(): void {
  if (isDocumentVisible()) delete document.documentElement.dataset.hidden;
  else document.documentElement.dataset.hidden = "";
}

/** Starts following the window's visibility; call once before the first render. */
export function watchVisibility(): void {
  document.removeEventListener("visibilitychange", markVisibility);
  document.addEventListener("visibilitychange", markVisibility);
  markVisibility();
}
