// Decoration for what was mentioned or run from the popups.
import { AtSign, Slash } from "lucide-react";
import { memo } from "react";
import { ChipRemoveButton } from "./chip-remove-button";
import type { Chip } from "./composer-types";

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
