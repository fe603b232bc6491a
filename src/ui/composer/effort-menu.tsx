// The model pill's menu: known models, a custom model id, and the reasoning effort.
import { useEffect, useId, useRef, useState } from "react";
import { t, type TKey } from "../../i18n";
import type { ReasoningEffort } from "../../protocol";
import { menuItems, moveMenuFocus } from "../common/menu-keys";
import { useSurface } from "../common/use-surface";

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
  /** Escape: closes without a pick. */
  onClose: () => void;
}

/**
 * Mounted afresh each time it opens, so the custom field starts at the current
 * model. A popover holding two menus (models, efforts) and the custom field in
 * between; the arrows walk the rows of both.
 */
export function ModelEffortMenu({ modelLabel, effort, onModel, onEffort, onClose }: ModelEffortMenuProps) {
  const [custom, setCustom] = useState(modelLabel);
  const trimmed = custom.trim();
  const canConfirm = trimmed !== "" && trimmed !== modelLabel;
  const ref = useRef<HTMLDivElement>(null);
  const ids = useId();
  useSurface(ref, onClose);
  useEffect(() => {
    const rows = ref.current ? menuItems(ref.current) : [];
    (rows.find((row) => row.getAttribute("aria-checked") === "true") ?? rows[0])?.focus();
  }, []);
  return (
    <div
      ref={ref}
      className="model-menu"
      role="dialog"
      aria-label={t("composer.switchModel")}
      data-testid="model-menu"
      onKeyDown={moveMenuFocus}
    >
      <div className="model-menu__head" id={`${ids}-models`}>
        <span className="model-menu__token" aria-hidden>
          M
        </span>
        {t("composer.switchModel")}
      </div>
      <div role="menu" aria-labelledby={`${ids}-models`}>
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
      </div>
      <div className="model-menu__custom">
        <input
          className="model-menu__field"
          data-testid="model-custom"
          value={custom}
          spellCheck={false}
          placeholder="custom model id"
          aria-label={t("settings.modelCustom")}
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
      <div className="model-menu__head" id={`${ids}-efforts`}>
        <span className="model-menu__token" aria-hidden>
          E
        </span>
        {t("composer.switchEffort")}
      </div>
      <div role="menu" aria-labelledby={`${ids}-efforts`}>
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
    </div>
  );
}
