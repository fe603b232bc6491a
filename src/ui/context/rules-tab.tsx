// What the current edit mode lets the agent do without asking.
import { memo } from "react";
import { t, useLang } from "../../i18n";
import { BlockHead } from "./block-head";
import { autoApprovalRules } from "./rules";

export const RulesTab = memo(function RulesTab({ editMode }: { editMode?: string }) {
  useLang();
  return (
    <section className="ctx-block" data-testid="ctx-rules">
      <BlockHead title={t("contextPanel.autoApproveTitle")} meta={editMode || "review"} />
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
