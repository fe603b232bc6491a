// The model class each skill's subagent runs on.
import type { SkillInfo } from "../../protocol";

export type SubagentModel = "flash" | "pro";
export type SubagentModels = Readonly<Record<string, SubagentModel>>;

/** A skill without an entry runs its subagent on flash. */
export function subagentModelOf(models: SubagentModels | undefined, skill: string): SubagentModel {
  return models?.[skill] === "pro" ? "pro" : "flash";
}

/** The whole map to send: the entries present, with this skill's set to `model`. */
export function withSubagentModel(models: SubagentModels | undefined, skill: string, model: SubagentModel): Record<string, SubagentModel> {
  return { ...models, [skill]: model };
}

/** Skills of different scopes may share a name, so the key is both. */
export const skillKey = (skill: Pick<SkillInfo, "scope" | "name">) => `${skill.scope}:${skill.name}`;
