// The model pill in the composer's foot and the menu it opens upwards.
import { Brain, ChevronDown } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { t } from "../../i18n";
import type { ReasoningEffort } from "../../protocol";
import { ModelEffortMenu } from "./effort-menu";

export interface ModelPillProps {
  modelLabel: string;
  effort: ReasoningEffort;
  onModel: (model: string) => void;
  onEffort: (effort: ReasoningEffort) => void;
  maxWidth: number;
}

export function ModelPill({ modelLabel, effort, onModel, onEffort, maxWidth }: ModelPillProps) {
  const [open, setOpen] = useState(false);
  const anchor = useRef<HTMLDivElement>(null);
  const button = useRef<HTMLButtonElement>(null);
  /** Closing from the keyboard or by a pick gives the focus back to the pill. */
  const closeToPill = () => {
    button.current?.focus();
    setOpen(false);
  };

  useEffect(() => {
    if (!open) return;
    const onPress = (e: MouseEvent) => {
      if (!anchor.current?.contains(e.target as Node)) setOpen(false);
    };
    document.addEventListener("mousedown", onPress, true);
    return () => document.removeEventListener("mousedown", onPress, true);
  }, [open]);

  return (
    <div className="model-pill-anchor" ref={anchor}>
      <button
        ref={button}
        type="button"
        className="model-pill"
        data-testid="model-pill"
        aria-expanded={open}
        aria-haspopup="dialog"
        title={t("composer.switchModel")}
        style={{ maxWidth }}
        onClick={() => setOpen((o) => !o)}
      >
        <Brain size={13} aria-hidden />
        <span className="model-pill__label">{modelLabel}</span>
        <span className="model-pill__effort" data-testid="model-pill-effort">
          {effort}
        </span>
        <ChevronDown size={12} aria-hidden />
      </button>
      {open && (
        <ModelEffortMenu
          modelLabel={modelLabel}
          effort={effort}
          onModel={(model) => {
            closeToPill();
            onModel(model);
          }}
          onEffort={(value) => {
            closeToPill();
            onEffort(value);
          }}
          onClose={closeToPill}
        />
      )}
    </div>
  );
}
