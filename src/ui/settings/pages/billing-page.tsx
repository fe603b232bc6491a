// Wallet balance, this session's cost and the cache hit rate.
import { t, useLang } from "../../../i18n";
import type { Balance, UsageStats } from "../../../state";
import { useCurrency } from "../../status/currency";
import { balanceIsLow, balanceText, cacheHitRate, groupDigits, sessionCostText } from "../billing";

export function BillingPage({ balance, usage }: { balance: Balance | null; usage: UsageStats }) {
  useLang();
  const currency = useCurrency();
  const low = balanceIsLow(balance);
  return (
    <div className="settings-billing">
      <div className="settings-card settings-stat" data-testid="billing-balance">
        <div className="settings-stat-label">{t("settings.balanceLabel")}</div>
        <div className="settings-stat-value">{balanceText(balance)}</div>
        <div className="settings-stat-foot" data-low={low}>
          {low ? t("settings.balanceLow") : t("settings.balanceAvailable")}
        </div>
      </div>
      <div className="settings-card settings-stat" data-testid="billing-cost">
        <div className="settings-stat-label">{t("settings.sessionCost")}</div>
        <div className="settings-stat-value">{sessionCostText(usage.totalCostUsd, currency)}</div>
        <div className="settings-stat-foot">prompt {groupDigits(usage.totalPromptTokens)} t</div>
      </div>
      <div className="settings-card settings-stat" data-testid="billing-cache">
        <div className="settings-stat-label">{t("settings.cacheHitRate")}</div>
        <div className="settings-stat-value">{cacheHitRate(usage.cacheHitTokens, usage.cacheMissTokens)}%</div>
        <div className="settings-stat-foot">
          hit {groupDigits(usage.cacheHitTokens)} / miss {groupDigits(usage.cacheMissTokens)}
        </div>
      </div>
    </div>
  );
}
