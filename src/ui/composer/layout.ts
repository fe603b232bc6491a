// What the composer gives up as it gets narrower, from its own measured width
// and the window's.

export interface ComposerLayout {
  /** The slash and @ buttons show their icons only. */
  compactButtons: boolean;
  /** The left part of the hint row (key hints, or the busy status) is hidden. */
  hideHintStatus: boolean;
  /** Widest the model pill may get, in pixels. */
  pillMaxWidth: number;
  /** The mode switch shows its icons without labels. */
  compactModeSwitch: boolean;
}

export function composerLayout(composerWidth: number, windowWidth: number): ComposerLayout {
  return {
    compactButtons: composerWidth <= 620,
    hideHintStatus: composerWidth <= 520,
    pillMaxWidth: composerWidth <= 420 ? 100 : composerWidth <= 520 ? 140 : 220,
    compactModeSwitch: windowWidth <= 1100,
  };
}
