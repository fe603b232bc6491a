// Asks before a saved session is deleted.
import { useLayoutEffect, useRef, type RefObject } from "react";
import { X } from "lucide-react";
import { t } from "../../i18n";
import { usePlacement } from "./use-placement";

export interface PendingDelete {
  name: string;
  pretty: string;
  x: number;
  y: number;
}

export interface SessionDeletePopoverProps {
  pending: PendingDelete;
  /** The popover's element: measured to keep it in the window, and told apart from presses outside it. */
  popoverRef: RefObject<HTMLDivElement | null>;
  onConfirm: (name: string) => void;
  onCancel: () => void;
}

export function SessionDeletePopover({ pending, popoverRef, onConfirm, onCancel }: SessionDeletePopoverProps) {
  const cancel = useRef<HTMLButtonElement>(null);
  const { left, top } = usePlacement(popoverRef, pending.x, pending.y);
  useLayoutEffect(() => cancel.current?.focus(), []);
  return (
    <div
      ref={popoverRef}
      className="sidebar-popover delete-popover"
      data-testid="delete-popover"
      role="dialog"
      aria-label={t("sidebarPanel.deleteSession")}
      style={{ left, top }}
    >
      <div className="delete-popover-text">
        <span className="delete-popover-label">{t("sidebarPanel.deleteSession")}</span>
        <span className="delete-popover-title">{pending.pretty}</span>
      </div>
      <div className="popover-buttons">
        <button ref={cancel} type="button" className="popover-button" onClick={onCancel}>
          {t("sidebarPanel.cancel")}
        </button>
        <button
          type="button"
          className="popover-button is-danger"
          data-testid="delete-confirm"
          onClick={() => onConfirm(pending.name)}
        >
          <X size={12} aria-hidden />
          {t("sidebarPanel.delete")}
        </button>
      </div>
    </div>
  );
}
