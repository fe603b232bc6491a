// The per-tab record that `reduce` and `applyIncoming` fold actions and agent
// events into. Views read it; nothing but those two functions writes it.

import type {
  BalanceInfoItem,
  CheckpointRequiredEvent,
  CheckpointVerdict,
  ChoiceRequiredEvent,
  ConfirmRequiredEvent,
  DeltaChannel,
  ExternalSessionApp,
  IncomingEvent,
  JobInfo,
  McpSpecInfo,
  MemoryDetail,
  MemoryEntryInfo,
  PathAccessRequiredEvent,
  PlanRequiredEvent,
  PlanStep,
  PlanVerdict,
  QQDesktopSettingsState,
  RevisionRequiredEvent,
  RevisionVerdict,
  SessionInfo,
  SettingsFields,
  SettingsPatch,
  SkillInfo,
} from "../protocol";

export interface TextSegment {
  kind: "text";
  text: string;
}

export interface ReasoningSegment {
  kind: "reasoning";
  text: string;
}

export interface ToolSegment {
  kind: "tool";
  callId: string;
  name: string;
  /** The arguments as JSON text; empty until known. */
  args: string;
  /** Local clock when the call first appeared; 0 for a loaded call. */
  startedAt: number;
  result?: string;
  ok?: boolean;
  durationMs?: number;
}

export type AssistantSegment = TextSegment | ReasoningSegment | ToolSegment;

export interface SkillOrigin {
  name: string;
  runAs: "inline" | "subagent";
}

export interface UserMessage {
  kind: "user";
  text: string;
  clientId: string;
  turn: number;
  skill?: SkillOrigin;
}

export interface AssistantMessage {
  kind: "assistant";
  turn: number;
  segments: AssistantSegment[];
  /** True while the model still streams this turn. */
  pending: boolean;
}

export interface StatusMessage {
  kind: "status";
  text: string;
}

export interface WarningMessage {
  kind: "warning";
  id: string;
  text: string;
  severity: "low" | "high";
}

export interface ErrorMessage {
  kind: "error";
  message: string;
  id: string;
  recoverable?: boolean;
}

/** An approval request of an agent that ended, shown as cancelled: what it asked, in a word and a detail. */
export interface CancelledApproval {
  kind: "command" | "read" | "write" | "choice" | "plan" | "checkpoint" | "revision";
  detail: string;
}

/**
 * Marks where a turn stopped because its agent ended: under the part of the
 * answer that arrived, with the request that Retry sends again.
 */
export interface InterruptedMessage {
  kind: "interrupted";
  id: string;
  /** The interrupted request's text; "" when no turn was running (only approvals were cancelled). */
  text: string;
  /** "exit": the agent ended by itself; "restart": the user restarted it. */
  cause: "exit" | "restart";
  cancelled: CancelledApproval[];
  /** Retry has sent the request again. */
  retried?: boolean;
}

export type ChatMessage =
  | UserMessage
  | AssistantMessage
  | StatusMessage
  | WarningMessage
  | ErrorMessage
  | InterruptedMessage;

/** An approval the agent is waiting for: its request without the routing fields. */
type Pending<E extends { type: string; tabId?: string }> = Omit<E, "type" | "tabId">;

export type PendingConfirm = Pending<ConfirmRequiredEvent>;
export type PendingPathAccess = Pending<PathAccessRequiredEvent>;
export type PendingChoice = Pending<ChoiceRequiredEvent>;
/** `steps` is present only when the request carried a list. */
export type PendingPlan = Pending<PlanRequiredEvent>;
export type PendingCheckpoint = Pending<CheckpointRequiredEvent>;
export type PendingRevision = Pending<RevisionRequiredEvent>;

export interface ActivePlan {
  plan: string;
  summary?: string;
  steps: PlanStep[];
  /** In completion order, each id once. */
  completedStepIds: string[];
  stepResults: Record<string, string>;
}

export interface UsageStats {
  totalCostUsd: number;
  totalPromptTokens: number;
  totalCompletionTokens: number;
  cacheHitTokens: number;
  cacheMissTokens: number;
  lastCallCacheHit: number | null;
  lastCallCacheMiss: number | null;
  reservedTokens: number;
  liveLogTokens: number;
}

export type Settings = SettingsFields;

export interface Balance {
  currency: string;
  total: number;
  isAvailable: boolean;
  infos: BalanceInfoItem[];
}

export interface SessionFile {
  /** Exactly as the tool arguments gave it. */
  path: string;
  /** "c": pulled into context; "m": modified by the agent. */
  status: "c" | "m";
}

export interface MentionResults {
  nonce: number;
  query: string;
  results: string[];
}

export interface MentionPreviewState {
  nonce: number;
  path: string;
  head: string;
  totalLines: number;
}

export interface State {
  ready: boolean;
  needsSetup: boolean;
  busy: boolean;
  model?: string;
  currentSession?: string;
  messages: ChatMessage[];
  pendingConfirms: PendingConfirm[];
  pendingPathAccess: PendingPathAccess[];
  pendingChoices: PendingChoice[];
  pendingPlans: PendingPlan[];
  pendingCheckpoints: PendingCheckpoint[];
  pendingRevisions: PendingRevision[];
  activePlan: ActivePlan | null;
  usage: UsageStats;
  sessions: SessionInfo[];
  externalImportSources: ExternalSessionApp[];
  settings: Settings | null;
  qq: QQDesktopSettingsState | null;
  balance: Balance | null;
  mentionResults: MentionResults | null;
  mentionPreview: MentionPreviewState | null;
  mcpSpecs: McpSpecInfo[];
  mcpBridged: boolean;
  skills: SkillInfo[];
  sessionFiles: SessionFile[];
  memory: MemoryEntryInfo[];
  memoryDetail: MemoryDetail | null;
  jobs: JobInfo[];
  activeSkill: SkillOrigin | null;
  queuedSends: string[];
  retryText?: string;
  retryNonce: number;
  /**
   * The agent that served the tab has ended and the tab waits for the next
   * one: typing goes on, sending waits in the queue.
   */
  offline: boolean;
  /** The session that a restarted agent is asked to continue; its `$session_loaded` keeps what is on screen. */
  restoringSession?: string;
}

export interface DeltaBatchItem {
  turn: number;
  channel: DeltaChannel;
  text: string;
}

export type Action =
  | { t: "send_user"; text: string; clientId: string }
  | { t: "start_skill"; skill: SkillOrigin; args?: string; clientId: string }
  | { t: "incoming"; event: IncomingEvent }
  | { t: "batch_delta"; items: DeltaBatchItem[] }
  | { t: "rpc_exit"; code: number | null }
  | { t: "agent_stopped" }
  | { t: "restore_session"; name: string }
  | { t: "retry_interrupted"; id: string }
  | { t: "clear" }
  | { t: "resolve_confirm"; id: number }
  | { t: "resolve_path_access"; id: number }
  | { t: "resolve_choice"; id: number }
  | { t: "resolve_plan"; id: number; verdict: PlanVerdict }
  | { t: "resolve_checkpoint"; id: number; verdict: CheckpointVerdict }
  | { t: "resolve_revision"; id: number; verdict: RevisionVerdict }
  | { t: "dismiss_plan" }
  | { t: "dismiss_error"; id: string }
  | { t: "mention_results"; results: MentionResults }
  | { t: "mention_preview"; preview: MentionPreviewState }
  | { t: "enqueue_send"; text: string }
  | { t: "dequeue_send"; index: number }
  | { t: "shift_queued_send" }
  | { t: "settings_patch"; patch: SettingsPatch }
  | { t: "push_status"; text: string };

export type ActionType = Action["t"];
