// The small "×" at the end of a composer chip.
import { X } from "lucide-react";
import { t } from "../i18n";

export function ChipRemoveButton({ className, onRemove }: { className: string; onRemove: () => void }) {
  return (
    <button type="button" className={className} aria-label={t("composer.close")} onClick={onRemove}>
      <X size={10} aria-hidden />
    </button>
  );
}
