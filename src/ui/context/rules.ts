// What the agent approves on its own in each edit mode, as the Rules tab
// describes it. The panel only describes the gate; it enforces nothing.
import type { TKey } from "../../i18n";

export interface AutoApprovalRule {
  pattern: string;
  verdict: "allow" | "ask";
  description: TKey;
}

const REVIEW: readonly AutoApprovalRule[] = [{ pattern: "*", verdict: "ask", description: "contextPanel.ruleReview" }];

const RULES: Readonly<Record<string, readonly AutoApprovalRule[]>> = {
  yolo: [{ pattern: "*", verdict: "allow", description: "contextPanel.ruleYolo" }],
  auto: [
    { pattern: "read_file, list_directory, search_files, *", verdict: "allow", description: "contextPanel.ruleReadOnly" },
    { pattern: "run_command (allowlist)", verdict: "allow", description: "contextPanel.ruleShellAllowlist" },
    { pattern: "edit_file, write_file, run_command (other)", verdict: "ask", description: "contextPanel.ruleWritesAsk" },
  ],
};

/** Review, plan, no settings and any unknown mode ask for everything. */
export function autoApprovalRules(editMode: string | undefined): readonly AutoApprovalRule[] {
  return (editMode !== undefined && Object.hasOwn(RULES, editMode) ? RULES[editMode] : undefined) ?? REVIEW;
}
