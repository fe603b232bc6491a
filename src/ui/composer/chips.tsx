// Decoration for what was mentioned or run from the popups.
import { AtSign, Slash, X } from "lucide-react";
import { memo } from "react";
import { t } from "../../i18n";
import type { Chip } from "./types";

export interface ComposerChipsProps {
  chips: readonly Chip[];
  /** Removes only the chip; the draft keeps its text. */
  onRemove: (index: number) => void;
}

export const ComposerChips = memo(function ComposerChips({ chips, onRemove }: ComposerChipsProps) {
  if (chips.length === 0) return null;
  return (
    <div className="composer-chips" data-testid="composer-chips">
      {chips.map((chip, index) => (
        <span key={`${index}:${chip.kind}:${chip.label}`} className="composer-chip" data-kind={chip.kind}>
          {chip.kind === "at" ? <AtSign size={11} aria-hidden /> : <Slash size={11} aria-hidden />}
          <span className="composer-chip__label">{chip.label}</span>
          <ChipRemoveButton className="composer-chip__remove" onRemove={() => onRemove(index)} />
        </span>
      ))}
    </div>
  );
});

/** The small "×" at the end of a composer chip or a queued message. */
export function ChipRemoveButton({ className, onRemove }: { className: string; onRemove: () => void }) {
  return (
    <button type="button" className={className} aria-label={t("composer.close")} onClick={onRemove}>
      <X size={10} aria-hidden />
    </button>
  );
}
