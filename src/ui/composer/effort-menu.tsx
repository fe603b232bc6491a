// The model pill's menu: known models, a custom model id, and the reasoning effort.
import { useState } from "react";
import { t, type TKey } from "../../i18n";
import type { ReasoningEffort } from "../../protocol";

export const KNOWN_MODELS: readonly string[] = ["deepseek-v4-flash", "deepseek-v4-pro"];

const EFFORTS: readonly { effort: ReasoningEffort; desc: TKey }[] = [
  { effort: "low", desc: "effort.lowDesc" },
  { effort: "medium", desc: "effort.mediumDesc" },
  { effort: "high", desc: "effort.highDesc" },
  { effort: "max", desc: "effort.maxDesc" },
];

export interface ModelEffortMenuProps {
  modelLabel: string;
  effort: ReasoningEffort;
  /** Each pick applies at once and closes the menu. */
  onModel: (model: string) => void;
  onEffort: (effort: ReasoningEffort) => void;
}

/** Mounted afresh each time it opens, so the custom field starts at the current model. */
export function ModelEffortMenu({ modelLabel, effort, onModel, onEffort }: ModelEffortMenuProps) {
  const [custom, setCustom] = useState(modelLabel);
  const trimmed = custom.trim();
  const canConfirm = trimmed !== "" && trimmed !== modelLabel;
  return (
    <div className="model-menu" role="menu" data-testid="model-menu">
      <div className="model-menu__head">
        <span className="model-menu__token">M</span>
        {t("composer.switchModel")}
      </div>
      {KNOWN_MODELS.map((model) => (
        <button
          key={model}
          type="button"
          role="menuitemradio"
          aria-checked={model === modelLabel}
          className="model-menu__row"
          data-current={model === modelLabel ? "1" : undefined}
          onClick={() => onModel(model)}
        >
          <span className="model-menu__name">{model}</span>
        </button>
      ))}
      <div className="model-menu__custom">
        <input
          className="model-menu__field"
          data-testid="model-custom"
          value={custom}
          spellCheck={false}
          placeholder="custom model id"
          onChange={(e) => setCustom(e.target.value)}
        />
        <button
          type="button"
          className="model-menu__confirm"
          data-testid="model-custom-confirm"
          disabled={!canConfirm}
          onClick={() => onModel(trimmed)}
        >
          {t("composer.confirm")}
        </button>
      </div>
      <div className="model-menu__head">
        <span className="model-menu__token">E</span>
        {t("composer.switchEffort")}
      </div>
      {EFFORTS.map(({ effort: e, desc }) => (
        <button
          key={e}
          type="button"
          role="menuitemradio"
          aria-checked={e === effort}
          className="model-menu__row"
          data-effort={e}
          data-current={e === effort ? "1" : undefined}
          onClick={() => onEffort(e)}
        >
          <span className="model-menu__name">{e}</span>
          <span className="model-menu__desc">{t(desc)}</span>
        </button>
      ))}
    </div>
  );
}
