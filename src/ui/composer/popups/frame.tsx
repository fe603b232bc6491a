// The frame both composer popups share: header, a list with one highlighted
// row kept in view, and the key hints. It never takes the focus from the text area.
import { X } from "lucide-react";
import { useEffect, useRef, type ReactNode } from "react";
import { t } from "../../../i18n";
import { Shortcut } from "../../common/shortcut";
import { useSurface } from "../../common/use-surface";

export interface PopupFrameProps {
  kind: "slash" | "at";
  title: string;
  onClose: () => void;
  highlight: number;
  /** One element per row, in order; none shows "No matches". */
  rows: readonly ReactNode[];
}

export function PopupFrame({ kind, title, onClose, highlight, rows }: PopupFrameProps) {
  const list = useRef<HTMLDivElement>(null);
  const frame = useRef<HTMLDivElement>(null);
  // Escape in the text area closes it there; from anywhere else the surface stack does.
  useSurface(frame, onClose);

  useEffect(() => {
    // After the browser has laid out the new rows.
    const frame = requestAnimationFrame(() => {
      const row = list.current?.children[highlight];
      row?.scrollIntoView?.({ block: "nearest" });
    });
    return () => cancelAnimationFrame(frame);
  }, [highlight, rows.length]);

  return (
    <div
      ref={frame}
      className="composer-popup"
      data-kind={kind}
      data-testid={`composer-popup-${kind}`}
      // The text area keeps the focus, so typing and the arrow keys go on working.
      onMouseDown={(e) => e.preventDefault()}
    >
      <div className="composer-popup__head">
        <span className="composer-popup__token">{kind === "slash" ? "/" : "@"}</span>
        <span className="composer-popup__title">{title}</span>
        <button type="button" className="composer-popup__close" aria-label={t("composer.close")} onClick={onClose}>
          <X size={12} aria-hidden />
        </button>
      </div>
      {rows.length > 0 ? (
        // Reachable with Tab, so a keyboard can scroll a list longer than the popup as well as walk it from the text area.
        <div className="composer-popup__list" ref={list} role="listbox" aria-label={title} tabIndex={0}>
          {rows}
        </div>
      ) : (
        <div className="composer-popup__list">
          <div className="composer-popup__empty">{t("composer.noMatches")}</div>
        </div>
      )}
      <div className="composer-popup__foot">
        <span className="composer-hint">
          <Shortcut keys={["updown"]} compact />
          {t("composer.select")}
        </span>
        <span className="composer-hint">
          <Shortcut keys={["enter"]} compact />
          {t("composer.confirm")}
        </span>
        <span className="composer-hint">
          <Shortcut keys={["esc"]} compact />
          {t("composer.close")}
        </span>
      </div>
    </div>
  );
}

export interface PopupRowProps {
  active: boolean;
  onHover: () => void;
  onPick: () => void;
  children: ReactNode;
  testId?: string;
}

export function PopupRow({ active, onHover, onPick, children, testId }: PopupRowProps) {
  return (
    <div
      className="composer-popup__row"
      role="option"
      aria-selected={active}
      data-active={active ? "1" : undefined}
      data-testid={testId}
      onMouseEnter={onHover}
      onClick={onPick}
    >
      {children}
    </div>
  );
}
