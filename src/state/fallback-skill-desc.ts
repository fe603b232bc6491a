import { t } from "../i18n";
import type { SkillInfo } from "../protocol";

/** The description shown for a skill whose own description is empty, e.g. "Global skill · inline". */
export function fallbackSkillDesc(skill: Pick<SkillInfo, "scope" | "runAs">): string {
  const scope =
    skill.scope === "builtin"
      ? t("app.skill.scope.builtin")
      : skill.scope === "global"
        ? t("app.skill.scope.global")
        : t("app.skill.scope.project");
  const runAs = skill.runAs === "subagent" ? t("app.skill.runAs.subagent") : t("app.skill.runAs.inline");
  return t("app.skill.generic", { scope, runAs });
}
