// The slash popup: commands with their descriptions and key hints.
import { Cpu, Download, Globe, Layers, Plus, Slash, Square, Sun, X, type LucideIcon } from "lucide-react";
import { t } from "../../../i18n";
import { PopupFrame, PopupRow } from "./frame";
import type { SlashCmd } from "../types";

const ICONS: Readonly<Record<string, LucideIcon>> = {
  "/clear": X,
  "/new": Plus,
  "/abort": Square,
  "/copy": Layers,
  "/export": Download,
  "/model": Cpu,
  "/theme": Sun,
  "/lang": Globe,
};

export interface SlashPopupProps {
  items: readonly SlashCmd[];
  highlight: number;
  onHover: (index: number) => void;
  onPick: (index: number) => void;
  onClose: () => void;
}

export function SlashPopup({ items, highlight, onHover, onPick, onClose }: SlashPopupProps) {
  const rows = items.map((item, index) => {
    const Icon = Object.hasOwn(ICONS, item.cmd) ? ICONS[item.cmd] : Slash;
    return (
      <PopupRow
        key={`${index}:${item.cmd}`}
        testId="slash-row"
        active={index === highlight}
        onHover={() => onHover(index)}
        onPick={() => onPick(index)}
      >
        <Icon className="composer-popup__icon" size={14} aria-hidden />
        <span className="composer-popup__name">
          <span className="composer-popup__cmd">{item.cmd}</span>
          <span className="composer-popup__desc">{item.desc}</span>
        </span>
        {item.kb && <span className="composer-popup__kb">{item.kb}</span>}
      </PopupRow>
    );
  });
  return <PopupFrame kind="slash" title={t("composer.slashHeader")} onClose={onClose} highlight={highlight} rows={rows} />;
}
