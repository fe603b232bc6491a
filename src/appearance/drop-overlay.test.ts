import { afterEach, describe, expect, it } from "vitest";
import { setLang } from "../i18n";
import { cssString, hideDropOverlay, showDropOverlay } from "./drop-overlay";

afterEach(() => {
  setLang("en");
  hideDropOverlay();
});

describe("drop overlay", () => {
  it("shows while dragging with its label in the current language, and hides again", () => {
    setLang("de");
    showDropOverlay();
    expect(document.body.dataset.dragOver).toBe("1");
    expect(document.body.style.getPropertyValue("--drop-overlay-label")).toBe('"Ablegen, um als @-Erwähnung anzuhängen"');
    hideDropOverlay();
    expect(document.body.hasAttribute("data-drag-over")).toBe(false);
  });

  it.each([
    ["plain", '"plain"'],
    ['say "hi"', '"say \\"hi\\""'],
    ["back\\slash", '"back\\\\slash"'],
    ["two\nlines", '"two\\a lines"'],
  ])("quotes %j as the CSS string %s", (text, expected) => {
    expect(cssString(text)).toBe(expected);
  });
});
