// The @ popup: files and folders of the workspace matching what follows the "@".
import { FileText, Folder } from "lucide-react";
import { t } from "../../../i18n";
import { PopupFrame, PopupRow } from "./frame";
import type { MentionItem } from "../types";

export interface MentionPopupProps {
  items: readonly MentionItem[];
  highlight: number;
  onHover: (index: number) => void;
  onPick: (index: number) => void;
  onClose: () => void;
}

export function MentionPopup({ items, highlight, onHover, onPick, onClose }: MentionPopupProps) {
  const rows = items.map((item, index) => (
    <PopupRow
      key={`${item.kind}:${item.name}`}
      testId="mention-row"
      active={index === highlight}
      onHover={() => onHover(index)}
      onPick={() => onPick(index)}
    >
      {item.kind === "dir" ? (
        <Folder className="composer-popup__icon" size={14} aria-hidden />
      ) : (
        <FileText className="composer-popup__icon" size={14} aria-hidden />
      )}
      <span className="composer-popup__name composer-popup__name--path">
        <span className="composer-popup__path">{item.name}</span>
        {item.desc && <span className="composer-popup__desc">{item.desc}</span>}
      </span>
    </PopupRow>
  ));
  return <PopupFrame kind="at" title={t("composer.atHeader")} onClose={onClose} highlight={highlight} rows={rows} />;
}
