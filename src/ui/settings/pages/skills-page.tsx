// The skills the agent loaded, and the model of the subagent a skill spawns.
import { Zap } from "lucide-react";
import { t, useLang } from "../../../i18n";
import type { SkillInfo } from "../../../protocol";
import type { TabOperations } from "../../../runtime/operations";
import type { Settings } from "../../../state";
import { Section, Select } from "../controls";
import { skillKey, subagentModelOf, withSubagentModel, type SubagentModel } from "../subagent-models";

export interface SkillsPageProps {
  skills: SkillInfo[];
  subagentModels: Settings["subagentModels"];
  ops: TabOperations;
}

function SkillCard({ skill, subagentModels, ops }: { skill: SkillInfo } & Omit<SkillsPageProps, "skills">) {
  const meta = [t(`app.skill.scope.${skill.scope}`), t(`app.skill.runAs.${skill.runAs}`)];
  if (skill.model) meta.push(skill.model);
  return (
    <div className="settings-card settings-skill-card" data-testid="skill" data-skill={skill.name}>
      <Zap size={16} aria-hidden className="settings-card-icon" />
      <div className="settings-skill-body">
        <div className="settings-skill-name">/{skill.name}</div>
        <div className="settings-skill-meta">{meta.join(" · ")}</div>
        {skill.description && <div className="settings-skill-desc">{skill.description}</div>}
        <div className="settings-skill-path" title={skill.path}>
          {skill.path}
        </div>
      </div>
      {skill.runAs === "subagent" && (
        <Select
          small
          aria-label={t("settings.subagentModelHint")}
          title={t("settings.subagentModelHint")}
          value={subagentModelOf(subagentModels, skill.name)}
          onChange={(e) =>
            ops.saveSettings({ subagentModels: withSubagentModel(subagentModels, skill.name, e.target.value as SubagentModel) })
          }
        >
          <option value="flash">{t("settings.subagentModelFlash")}</option>
          <option value="pro">{t("settings.subagentModelPro")}</option>
        </Select>
      )}
    </div>
  );
}

export function SkillsPage({ skills, subagentModels, ops }: SkillsPageProps) {
  useLang();
  return (
    <Section title={t("settings.skillsLoaded", { count: skills.length })}>
      {skills.length === 0 ? (
        <div className="settings-card settings-muted">{t("settings.skillsEmpty")}</div>
      ) : (
        <div className="settings-card-list">
          {skills.map((skill) => (
            <SkillCard key={skillKey(skill)} skill={skill} subagentModels={subagentModels} ops={ops} />
          ))}
        </div>
      )}
    </Section>
  );
}
