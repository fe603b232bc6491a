// The line protocol spoken with the agent: one JSON command per line to its
// standard input, one JSON event per line from its standard output. These
// types are shared with the stand-in agent (agent-sim), so both sides compile
// against the same shapes.

export {
  COMPACTION_SUMMARY_MARKER,
  isCompactionSummary,
  stripCompactionMarker,
} from "../packages/core-utils/src/compaction.ts";

// ---------------------------------------------------------------------------
// Value sets

export type EditMode = "plan" | "review" | "auto" | "yolo";
export const EDIT_MODES: readonly EditMode[] = ["plan", "review", "auto", "yolo"];

export type ReasoningEffort = "low" | "medium" | "high" | "max";
export const REASONING_EFFORTS: readonly ReasoningEffort[] = ["low", "medium", "high", "max"];

export type ConfirmationChoice =
  | { type: "run_once" }
  | { type: "deny" }
  | { type: "always_allow"; prefix: string };

export type PlanVerdict = { type: "approve" | "refine" | "cancel" };
export type CheckpointVerdict = { type: "continue" | "revise" | "stop" };
export type ChoiceVerdict = { type: "pick"; optionId: string } | { type: "cancel" };
export type RevisionVerdict = { type: "accepted" | "rejected" };

export type ExternalSessionSource = "claude" | "codex";
export const EXTERNAL_SESSION_SOURCES: readonly ExternalSessionSource[] = ["claude", "codex"];

export type WebSearchEngine =
  | "bing"
  | "searxng"
  | "metaso"
  | "tavily"
  | "perplexity"
  | "exa"
  | "brave"
  | "ollama";

/** Search services whose API key the agent stores; their prefixes come back in `webSearchApiKeys`. */
export type KeyedSearchEngine = "metaso" | "tavily" | "perplexity" | "exa" | "ollama" | "brave";

export type DeltaChannel = "content" | "reasoning";

// ---------------------------------------------------------------------------
// Records carried inside events

export type ApprovalActionKind = "allow_once" | "allow_always" | "reject";

export interface ApprovalPrompt {
  /** On a command confirmation "shell" marks a foreground command, anything else a background one. */
  kind: string;
  /** "error", "accent", "ok", "warn", "danger", "info", "brand" or "ghost". */
  tone: string;
  title: string;
  subtitle: string;
  preview?: string;
  actions: { kind: ApprovalActionKind; label: string }[];
  data?: { prefix?: string; intent?: "read" | "write" };
  meta?: { sandboxRoot?: string };
}

export interface PlanStep {
  id: string;
  title: string;
  action: string;
  risk?: "low" | "med" | "high";
}

export interface SessionInfo {
  name: string;
  messageCount: number;
  mtime: string;
  summary?: string;
  workspaceStatus?: "matched" | "legacy_missing_meta";
}

export interface ExternalSessionApp {
  source: ExternalSessionSource;
  label: string;
  available: boolean;
  sessionCount: number;
}

export interface McpSpecInfo {
  /** The server line as configured; unique, and the value `mcp_specs_remove` takes. */
  raw: string;
  name?: string;
  summary: string;
  transport: string;
  status?: string;
  statusReason?: string;
  toolCount?: number;
  parseError?: string;
}

export interface SkillInfo {
  name: string;
  description: string;
  scope: "builtin" | "global" | "project";
  runAs: "inline" | "subagent";
  model?: string;
  path: string;
}

export interface MemoryEntryInfo {
  path: string;
  name: string;
  description: string;
  scope: "project" | "global";
  kind: string;
}

export interface MemoryDetail {
  path: string;
  body: string;
}

export interface JobInfo {
  id: number;
  command: string;
  running: boolean;
  startedAt: number;
  exitCode: number | null;
  pid?: number | null;
  sessionLabel: string;
  spawnError?: string;
  outputTail?: string;
}

export type QQRuntimeState = "disconnected" | "connecting" | "connected" | "failed";

export interface QQDesktopSettingsState {
  appId?: string;
  appSecret?: string;
  sandbox: boolean;
  enabled: boolean;
  configured: boolean;
  runtimeState: QQRuntimeState;
  lastError?: string;
  appIdPreview?: string;
  access: string;
}

export interface ModelUsage {
  prompt_tokens?: number;
  prompt_cache_hit_tokens?: number;
  prompt_cache_miss_tokens?: number;
  completion_tokens?: number;
}

export type LoadedSegment =
  | { kind: "text"; text: string }
  | { kind: "reasoning"; text: string }
  | { kind: "tool"; callId: string; name: string; args: string; result?: string; ok?: boolean };

export type LoadedMessage =
  | { kind: "user"; text: string }
  | { kind: "assistant"; turn: number; segments: LoadedSegment[] };

export interface Carryover {
  totalCostUsd: number;
  cacheHitTokens: number;
  cacheMissTokens: number;
  totalCompletionTokens?: number;
}

export interface BalanceInfoItem {
  currency: string;
  total: number;
  granted?: number;
  toppedUp?: number;
}

export interface ChoiceOption {
  id: string;
  title: string;
  summary?: string;
}

/** Every field of `$settings`. */
export interface SettingsFields {
  reasoningEffort: ReasoningEffort;
  editMode: EditMode;
  budgetUsd: number | null;
  baseUrl?: string;
  apiKeyPrefix?: string;
  workspaceDir: string;
  recentWorkspaces: string[];
  model: string;
  editor?: string;
  webSearchEngine?: WebSearchEngine;
  webSearchEndpoint?: string;
  webSearchApiKeys?: Partial<Record<KeyedSearchEngine, string>>;
  subagentModels?: Record<string, "flash" | "pro">;
  showSystemEvents?: boolean;
  version: string;
}

export const SETTINGS_FIELD_NAMES: readonly (keyof SettingsFields)[] = [
  "reasoningEffort",
  "editMode",
  "budgetUsd",
  "baseUrl",
  "apiKeyPrefix",
  "workspaceDir",
  "recentWorkspaces",
  "model",
  "editor",
  "webSearchEngine",
  "webSearchEndpoint",
  "webSearchApiKeys",
  "subagentModels",
  "showSystemEvents",
  "version",
];

/** The write-only key fields of a settings patch: a string stores a key, null removes it. */
export type SearchApiKeyField =
  | "metasoApiKey"
  | "tavilyApiKey"
  | "perplexityApiKey"
  | "exaApiKey"
  | "braveApiKey"
  | "ollamaApiKey";

export const SEARCH_API_KEY_FIELDS: readonly SearchApiKeyField[] = [
  "metasoApiKey",
  "tavilyApiKey",
  "perplexityApiKey",
  "exaApiKey",
  "braveApiKey",
  "ollamaApiKey",
];

/** The fields of `settings_save`; null clears the budget, the endpoint or a key. */
export type SettingsPatch = {
  reasoningEffort?: ReasoningEffort;
  editMode?: EditMode;
  budgetUsd?: number | null;
  baseUrl?: string;
  model?: string;
  editor?: string;
  showSystemEvents?: boolean;
  webSearchEngine?: WebSearchEngine;
  webSearchEndpoint?: string | null;
  subagentModels?: Record<string, "flash" | "pro">;
  workspaceDir?: string;
} & { [K in SearchApiKeyField]?: string | null };

// ---------------------------------------------------------------------------
// Commands (interface to agent)

/** A command as a tab's runtime builds it; the sender adds the tab's `tabId`. */
export type TabCommand =
  | { cmd: "user_input"; text: string }
  | { cmd: "skill_run"; name: string; args?: string }
  | { cmd: "btw"; text: string }
  | { cmd: "abort" }
  | { cmd: "new_chat" }
  | { cmd: "retry" }
  | { cmd: "compact_history" }
  | { cmd: "confirm_response"; id: number; response: ConfirmationChoice }
  | { cmd: "choice_response"; id: number; response: ChoiceVerdict }
  | { cmd: "plan_response"; id: number; response: PlanVerdict }
  | { cmd: "checkpoint_response"; id: number; response: CheckpointVerdict }
  | { cmd: "revision_response"; id: number; response: RevisionVerdict }
  | ({ cmd: "settings_save" } & SettingsPatch)
  | { cmd: "setup_save_key"; key: string }
  | { cmd: "session_load"; name: string }
  | { cmd: "session_rename"; name: string; title: string }
  | { cmd: "session_delete"; name: string }
  | { cmd: "session_import_scan" }
  | { cmd: "session_import_bulk"; sources: ExternalSessionSource[] }
  | { cmd: "session_import"; source: ExternalSessionSource; path: string; name?: string }
  | { cmd: "mention_query"; query: string; nonce: number }
  | { cmd: "mention_preview"; path: string; nonce: number }
  | { cmd: "mention_picked"; path: string }
  | { cmd: "memory_read"; path: string }
  | { cmd: "mcp_specs_add"; spec: string }
  | { cmd: "mcp_specs_remove"; spec: string }
  | { cmd: "jobs_list" }
  | { cmd: "jobs_stop"; jobId: number }
  | { cmd: "jobs_stop_all" }
  | { cmd: "qq_status_get" }
  | { cmd: "qq_connect" }
  | { cmd: "qq_disconnect" }
  | { cmd: "qq_config_save"; appId?: string; appSecret?: string; sandbox: boolean };

export type TabCommandName = TabCommand["cmd"];

/** The four application-level commands the root sends. */
export type RootCommand =
  | { cmd: "desktop_resync" }
  | { cmd: "tab_open" }
  | { cmd: "tab_close"; tabId: string }
  | { cmd: "tab_activate"; tabId: string };

export type RootCommandName = RootCommand["cmd"];

export type OutgoingCommand = RootCommand | (TabCommand & { tabId: string });

const ROOT_COMMAND_NAMES: ReadonlySet<string> = new Set<RootCommandName>([
  "desktop_resync",
  "tab_open",
  "tab_close",
  "tab_activate",
]);

export function isRootCommand(command: OutgoingCommand): command is RootCommand {
  return ROOT_COMMAND_NAMES.has(command.cmd);
}

// ---------------------------------------------------------------------------
// Events (agent to interface)

interface EventBase {
  /** The tab the event concerns; every event but `$jobs` carries it. */
  tabId?: string;
}

export interface TabOpenedEvent extends EventBase {
  type: "$tab_opened";
  workspaceDir?: string;
  active?: boolean;
}
export interface TabClosedEvent extends EventBase {
  type: "$tab_closed";
}
export interface ReadyEvent extends EventBase {
  type: "$ready";
}
export interface NeedsSetupEvent extends EventBase {
  type: "$needs_setup";
}
export type SettingsEvent = EventBase & { type: "$settings" } & SettingsFields;
export interface SessionsEvent extends EventBase {
  type: "$sessions";
  items: SessionInfo[];
  /**
   * The session the tab continues, null when none, absent when the agent does
   * not say: a restarted agent is asked to continue it.
   */
  current?: string | null;
}
export interface SessionLoadedEvent extends EventBase {
  type: "$session_loaded";
  name: string;
  messages: LoadedMessage[];
  carryover: Carryover;
}
export interface SessionEmptyEvent extends EventBase {
  type: "$session_empty";
  name: string;
  sizeBytes: number;
}
export interface SessionImportSourcesEvent extends EventBase {
  type: "$session_import_sources";
  apps: ExternalSessionApp[];
}
export interface SessionImportResultEvent extends EventBase {
  type: "$session_import_result";
  imported: number;
  skipped: number;
  failed: number;
}
export interface UserMessageEvent extends EventBase {
  type: "user.message";
  id: string | number;
  text: string;
  /** 0 or less when the agent does not know it. */
  turn: number;
}
export interface ModelTurnStartedEvent extends EventBase {
  type: "model.turn.started";
  turn: number;
  model: string;
}
export interface ModelDeltaEvent extends EventBase {
  type: "model.delta";
  turn: number;
  /** "content" or "reasoning"; any other channel is ignored. */
  channel: string;
  text: string;
}
export interface ModelFinalEvent extends EventBase {
  type: "model.final";
  turn: number;
  usage?: ModelUsage;
  costUsd?: number;
}
export interface ToolPreparingEvent extends EventBase {
  type: "tool.preparing";
  turn: number;
  callId: string;
  name: string;
}
export interface ToolIntentEvent extends EventBase {
  type: "tool.intent";
  turn: number;
  callId: string;
  name: string;
  args: string;
}
export interface ToolResultEvent extends EventBase {
  type: "tool.result";
  callId: string;
  output: string;
  ok: boolean;
}
export interface StatusEvent extends EventBase {
  type: "status";
}
export interface WarningEvent extends EventBase {
  type: "warning";
  id: string | number;
  text: string;
  severity: "low" | "high";
}
export interface LoopErrorEvent extends EventBase {
  type: "error";
  message: string;
  recoverable?: boolean;
}
export interface DesktopErrorEvent extends EventBase {
  type: "$error";
  message: string;
}
export interface TurnCompleteEvent extends EventBase {
  type: "$turn_complete";
}
export interface ConfirmRequiredEvent extends EventBase {
  type: "$confirm_required";
  id: number;
  kind: "run_command" | "run_background";
  command: string;
  prompt: ApprovalPrompt;
}
export interface PathAccessRequiredEvent extends EventBase {
  type: "$path_access_required";
  id: number;
  path: string;
  intent: "read" | "write";
  toolName: string;
  sandboxRoot: string;
  allowPrefix: string;
  prompt: ApprovalPrompt;
}
export interface ChoiceRequiredEvent extends EventBase {
  type: "$choice_required";
  id: number;
  question: string;
  options: ChoiceOption[];
  allowCustom: boolean;
}
export interface PlanRequiredEvent extends EventBase {
  type: "$plan_required";
  id: number;
  plan: string;
  summary?: string;
  steps?: PlanStep[];
}
export interface CheckpointRequiredEvent extends EventBase {
  type: "$checkpoint_required";
  id: number;
  stepId: string;
  title?: string;
  result: string;
  notes?: string;
  completed: number;
  total: number;
}
export interface RevisionRequiredEvent extends EventBase {
  type: "$revision_required";
  id: number;
  reason: string;
  remainingSteps: PlanStep[];
  summary?: string;
}
export interface StepCompletedEvent extends EventBase {
  type: "$step_completed";
  stepId: string;
  result: string;
}
export interface PlanClearedEvent extends EventBase {
  type: "$plan_cleared";
}
export interface McpSpecsEvent extends EventBase {
  type: "$mcp_specs";
  specs: McpSpecInfo[];
  bridged?: boolean;
}
export interface SkillsEvent extends EventBase {
  type: "$skills";
  items: SkillInfo[];
}
export interface CtxBreakdownEvent extends EventBase {
  type: "$ctx_breakdown";
  reservedTokens: number;
  logTokens?: number;
}
export interface MemoryEvent extends EventBase {
  type: "$memory";
  entries: MemoryEntryInfo[];
}
export interface MemoryDetailEvent extends EventBase {
  type: "$memory_detail";
  detail: MemoryDetail;
}
export interface JobsEvent extends EventBase {
  type: "$jobs";
  items: JobInfo[];
}
export interface BalanceEvent extends EventBase {
  type: "$balance";
  currency: string;
  total: number;
  isAvailable: boolean;
  balanceInfos?: BalanceInfoItem[];
}
export type QQSettingsEvent = EventBase & { type: "$qq_settings" } & QQDesktopSettingsState;
export interface MentionResultsEvent extends EventBase {
  type: "$mention_results";
  nonce: number;
  query: string;
  results: string[];
}
export interface MentionPreviewEvent extends EventBase {
  type: "$mention_preview";
  nonce: number;
  path: string;
  head: string;
  totalLines: number;
}
export interface RetryResultEvent extends EventBase {
  type: "$retry_result";
  text: string;
}
export interface BtwResultEvent extends EventBase {
  type: "$btw_result";
  answer: string;
}

export type IncomingEvent =
  | TabOpenedEvent
  | TabClosedEvent
  | ReadyEvent
  | NeedsSetupEvent
  | SettingsEvent
  | SessionsEvent
  | SessionLoadedEvent
  | SessionEmptyEvent
  | SessionImportSourcesEvent
  | SessionImportResultEvent
  | UserMessageEvent
  | ModelTurnStartedEvent
  | ModelDeltaEvent
  | ModelFinalEvent
  | ToolPreparingEvent
  | ToolIntentEvent
  | ToolResultEvent
  | StatusEvent
  | WarningEvent
  | LoopErrorEvent
  | DesktopErrorEvent
  | TurnCompleteEvent
  | ConfirmRequiredEvent
  | PathAccessRequiredEvent
  | ChoiceRequiredEvent
  | PlanRequiredEvent
  | CheckpointRequiredEvent
  | RevisionRequiredEvent
  | StepCompletedEvent
  | PlanClearedEvent
  | McpSpecsEvent
  | SkillsEvent
  | CtxBreakdownEvent
  | MemoryEvent
  | MemoryDetailEvent
  | JobsEvent
  | BalanceEvent
  | QQSettingsEvent
  | MentionResultsEvent
  | MentionPreviewEvent
  | RetryResultEvent
  | BtwResultEvent;

export type IncomingEventType = IncomingEvent["type"];

/** The event of the given type. */
export type EventOf<T extends IncomingEventType> = Extract<IncomingEvent, { type: T }>;

/**
 * Reads one event line. Undefined when the line is not JSON or not an object
 * with a string `type`; any other object passes, since unknown event types
 * and unread fields are ignored further on rather than rejected here.
 */
export function parseEventLine(line: string): IncomingEvent | undefined {
  let value: unknown;
  try {
    value = JSON.parse(line);
  } catch {
    return undefined;
  }
  if (typeof value !== "object" || value === null || Array.isArray(value)) return undefined;
  if (typeof (value as { type?: unknown }).type !== "string") return undefined;
  return value as IncomingEvent;
}
