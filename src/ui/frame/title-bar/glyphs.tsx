// Caption glyphs on a 10 × 10 unit canvas, in the current text colour, so they
// stay crisp at any zoom and follow the theme without icon assets.

const canvas = {
  width: 10,
  height: 10,
  viewBox: "0 0 10 10",
  "aria-hidden": true,
  focusable: false,
} as const;

export function MinimizeGlyph() {
  return (
    <svg {...canvas} className="window-glyph" data-glyph="minimize">
      <rect x="0" y="4.5" width="10" height="1" fill="currentColor" />
    </svg>
  );
}

export function MaximizeGlyph() {
  return (
    <svg {...canvas} className="window-glyph" data-glyph="maximize">
      <rect x="0.5" y="0.5" width="9" height="9" fill="none" stroke="currentColor" strokeWidth="1" />
    </svg>
  );
}

export function RestoreGlyph() {
  // The front square is filled with the button's background so the back one
  // looks as if it sat behind it.
  return (
    <svg {...canvas} className="window-glyph" data-glyph="restore">
      <rect x="2.5" y="0.5" width="7" height="7" fill="none" stroke="currentColor" strokeWidth="1" />
      <rect
        x="0.5"
        y="2.5"
        width="7"
        height="7"
        fill="var(--window-glyph-fill, var(--bg-2))"
        stroke="currentColor"
        strokeWidth="1"
      />
    </svg>
  );
}

export function CloseGlyph() {
  return (
    <svg {...canvas} className="window-glyph" data-glyph="close">
      <path
        d="M0.5 0.5 L9.5 9.5 M9.5 0.5 L0.5 9.5"
        fill="none"
        stroke="currentColor"
        strokeWidth="1.2"
        strokeLinecap="round"
      />
    </svg>
  );
}
