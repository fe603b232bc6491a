// What the current edit mode lets the agent do without asking.
import { memo } from "react";
import { t, useLang } from "../../i18n";
import { autoApprovalRules } from "./rules";

export const RulesTab = memo(function RulesTab({ editMode }: { editMode?: string }) {
  useLang();
  return (
    <section className="ctx-block" data-testid="ctx-rules">
      <div className="ctx-block-head">
        <span className="ctx-block-title">{t("contextPanel.autoApproveTitle")}</span>
        <span className="ctx-block-meta">{editMode || "review"}</span>
      </div>
      <ul className="ctx-list">
        {autoApprovalRules(editMode).map((rule) => (
          <li key={rule.description} className="ctx-rule" data-verdict={rule.verdict}>
            <div className="ctx-rule-head">
              <code className="ctx-rule-pattern">{rule.pattern}</code>
              <span className="ctx-rule-badge">{rule.verdict === "allow" ? t("contextPanel.allow") : t("contextPanel.ask")}</span>
            </div>
            <p className="ctx-rule-desc">{t(rule.description)}</p>
          </li>
        ))}
      </ul>
    </section>
  );
});
