// The gauge at the top of the panel's body: the context's figures, a bar of
// three segments and their legend, counts grouped the way the language does.
import { memo } from "react";
import { t, useLang } from "../../i18n";
import type { UsageStats } from "../../state";
import { CONTEXT_MAX_TOKENS, computeGauge } from "./gauge";

export const GaugeBar = memo(function GaugeBar({ usage }: { usage: UsageStats }) {
  const lang = useLang();
  const g = computeGauge(usage);
  const n = (value: number) => value.toLocaleString(lang);
  const legend: [string, string | null, number][] = [
    ["reserved", t("contextPanel.reservedKey"), g.reserved],
    ["cached", t("contextPanel.cacheKey"), g.cached],
    ["used", t("contextPanel.usedKey"), g.used],
  ];
  return (
    <section className="ctx-gauge" data-testid="ctx-gauge">
      <div className="ctx-gauge-head">
        <span className="ctx-gauge-title">{t("contextPanel.contextTokens")}</span>
        <span className="ctx-gauge-total" data-testid="ctx-gauge-total">
          {n(g.total)} / {n(CONTEXT_MAX_TOKENS)}
        </span>
      </div>
      <div className="ctx-gauge-bar" aria-hidden>
        <span className="ctx-gauge-seg" data-part="reserved" style={{ width: `${g.widths.reserved}%` }} />
        <span className="ctx-gauge-seg" data-part="cached" style={{ width: `${g.widths.cached}%` }} />
        <span className="ctx-gauge-seg" data-part="used" style={{ width: `${g.widths.used}%` }} />
      </div>
      <dl className="ctx-gauge-legend">
        {legend.map(([part, label, value]) => (
          <div key={part} className="ctx-gauge-key" data-part={part}>
            <dt>
              <span className="ctx-gauge-swatch" aria-hidden />
              {label}
            </dt>
            <dd>{n(value)}</dd>
          </div>
        ))}
        <div className="ctx-gauge-key" data-part="free">
          <dt>{t("contextPanel.freeKey")}</dt>
          <dd>{n(g.free)}</dd>
        </div>
      </dl>
    </section>
  );
});
