// The window's own caption buttons, drawn by the page because the window has
// no native frame. They act on the press, like native caption buttons, and
// keep the press from reaching a drag region, which would start a move.
import type { MouseEvent, ReactNode } from "react";
import { t, useLang } from "../../../i18n";
import { closeWindow, minimizeWindow, toggleMaximizeWindow } from "./actions";
import { CloseGlyph, MaximizeGlyph, MinimizeGlyph, RestoreGlyph } from "./glyphs";
import "./window-buttons.css";

export interface WindowButtonsProps {
  /** The window's maximized flag as last read; picks the middle glyph and its tooltip. */
  maximized: boolean;
}

type Kind = "minimize" | "maximize" | "close";

function CaptionButton(props: { kind: Kind; label: string; className: string; children: ReactNode }) {
  const act = () => {
    if (props.kind === "minimize") minimizeWindow();
    else if (props.kind === "maximize") toggleMaximizeWindow();
    else closeWindow();
  };
  const onMouseDown = (e: MouseEvent) => {
    e.stopPropagation();
    // Keeps the keyboard focus where it was (the composer, usually).
    e.preventDefault();
    if (e.button === 0) act();
  };
  return (
    <button
      type="button"
      className={props.className}
      data-kind={props.kind}
      title={props.label}
      aria-label={props.label}
      // Native caption buttons are not focus stops either; the keyboard has its own window keys.
      tabIndex={-1}
      onMouseDown={onMouseDown}
    >
      {props.children}
    </button>
  );
}

function maximizeLabel(maximized: boolean): string {
  return maximized ? t("app.titlebar.restore") : t("app.titlebar.maximize");
}

/** Minimize, maximize-or-restore and close, at the right end of the title bar (not on macOS). */
export function WindowButtons({ maximized }: WindowButtonsProps) {
  useLang();
  return (
    <div className="window-buttons">
      <CaptionButton kind="minimize" label={t("app.titlebar.minimize")} className="window-button">
        <MinimizeGlyph />
      </CaptionButton>
      <CaptionButton kind="maximize" label={maximizeLabel(maximized)} className="window-button">
        {maximized ? <RestoreGlyph /> : <MaximizeGlyph />}
      </CaptionButton>
      <CaptionButton kind="close" label={t("app.titlebar.close")} className="window-button is-close">
        <CloseGlyph />
      </CaptionButton>
    </div>
  );
}

/** The macOS form: three round buttons at the left, glyphs shown while the pointer is over them. */
export function MacWindowControls({ maximized }: WindowButtonsProps) {
  useLang();
  return (
    <div className="mac-window-controls" role="group" aria-label={t("app.titlebar.windowControls")}>
      <CaptionButton kind="close" label={t("app.titlebar.close")} className="mac-window-button is-close">
        <CloseGlyph />
      </CaptionButton>
      <CaptionButton kind="minimize" label={t("app.titlebar.minimize")} className="mac-window-button is-minimize">
        <MinimizeGlyph />
      </CaptionButton>
      <CaptionButton kind="maximize" label={maximizeLabel(maximized)} className="mac-window-button is-zoom">
        {maximized ? <RestoreGlyph /> : <MaximizeGlyph />}
      </CaptionButton>
    </div>
  );
}
