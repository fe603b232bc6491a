// The edit gate as four segments: how much the agent may do without asking.
import { ClipboardList, Eye, Flame, Zap, type LucideIcon } from "lucide-react";
import { memo } from "react";
import { t, useLang, type TKey } from "../../i18n";
import { glow, useBeat } from "../../appearance/beat";
import type { EditMode } from "../../protocol";

const YOLO_GLOW = glow(1800);

interface ModeSegment {
  mode: EditMode;
  icon: LucideIcon;
  label: TKey;
  hint: TKey;
}

const SEGMENTS: readonly ModeSegment[] = [
  { mode: "plan", icon: ClipboardList, label: "editMode.plan", hint: "editMode.planHint" },
  { mode: "review", icon: Eye, label: "editMode.review", hint: "editMode.reviewHint" },
  { mode: "auto", icon: Zap, label: "editMode.auto", hint: "editMode.autoHint" },
  { mode: "yolo", icon: Flame, label: "editMode.yolo", hint: "editMode.yoloHint" },
];

export interface ModeSwitchProps {
  mode: EditMode;
  /** Applies a mode; the selected one too (it repeats its confirmation). */
  onChange: (mode: EditMode) => void;
  /** Icons only, for narrow windows. */
  compact?: boolean;
}

export const ModeSwitch = memo(function ModeSwitch({ mode, onChange, compact = false }: ModeSwitchProps) {
  // Memoised: its labels must still follow a language switch.
  useLang();
  const glowRef = useBeat<HTMLSpanElement>(YOLO_GLOW, mode === "yolo");
  return (
    <div
      className="mode-switch"
      role="radiogroup"
      data-testid="mode-switch"
      data-mode={mode}
      data-compact={compact ? "1" : undefined}
    >
      {SEGMENTS.map(({ mode: m, icon: Icon, label, hint }) => (
        <button
          key={m}
          type="button"
          role="radio"
          aria-checked={m === mode}
          aria-label={t(label)}
          className="mode-switch__seg"
          data-mode={m}
          data-selected={m === mode ? "1" : undefined}
          title={t(hint)}
          onClick={() => onChange(m)}
        >
          <Icon size={12} aria-hidden />
          {!compact && <span>{t(label)}</span>}
        </button>
      ))}
      {mode === "yolo" && <span className="mode-switch__glow" ref={glowRef} aria-hidden />}
    </div>
  );
});
