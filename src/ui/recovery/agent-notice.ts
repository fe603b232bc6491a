// Which notice a tab shows about its agent, above the composer: it is
// restarting, it stopped for good, the tab did not come back, or a turn has
// heard nothing for the stall limit.

import { t } from "../../i18n";
import type { AgentLink } from "../../root/state";

export type AgentNotice =
  | { kind: "none" }
  | { kind: "lost" }
  /** `attempt` 0: the user asked for it. */
  | { kind: "restarting"; attempt: number }
  | { kind: "stopped"; reason: Extract<AgentLink, { status: "stopped" }>["reason"]; details: string[] }
  | { kind: "stalled"; since: number };

export interface AgentNoticeInput {
  agent: AgentLink;
  /** The tab's agent ended and the tab waits for the next one. */
  offline: boolean;
  lost: boolean;
  stalledSince: number | null;
}

export function agentNotice({ agent, offline, lost, stalledSince }: AgentNoticeInput): AgentNotice {
  if (lost) return { kind: "lost" };
  if (offline) {
    if (agent.status === "stopped") return { kind: "stopped", reason: agent.reason, details: agent.details };
    // Also while a new agent is up but has not reached this tab yet.
    return { kind: "restarting", attempt: agent.status === "restarting" ? agent.attempt : 0 };
  }
  if (stalledSince !== null && agent.status === "online") return { kind: "stalled", since: stalledSince };
  return { kind: "none" };
}

/** "45 s", "2 min 5 s": how long the agent has been silent. */
export function formatSilence(ms: number): string {
  const total = Math.max(0, Math.floor(ms / 1000));
  if (total < 60) return t("recovery.seconds", { s: total });
  return t("recovery.minutes", { m: Math.floor(total / 60), s: total % 60 });
}
