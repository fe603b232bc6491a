import * as path from "node:path";
import type {
  EditMode,
  KeyedSearchEngine,
  ReasoningEffort,
  SearchApiKeyField,
  SettingsFields,
  WebSearchEngine,
} from "../../src/protocol.ts";
import { readJson, writeFileAtomic } from "./fs-util.ts";
import type { SecretStore } from "./secret-store.ts";

export const AGENT_VERSION = "0.53.0-sim";
export const DEFAULT_MODEL = "deepseek-v4-flash";
const MAX_RECENT_WORKSPACES = 10;

export const EDIT_MODES = ["plan", "review", "auto", "yolo"] as const satisfies readonly EditMode[];
export const REASONING_EFFORTS = ["low", "medium", "high", "max"] as const satisfies readonly ReasoningEffort[];
const SEARCH_ENGINES = [
  "bing", "searxng", "metaso", "tavily", "perplexity", "exa", "brave", "ollama",
] as const satisfies readonly WebSearchEngine[];

/** Patch field of each search key and the engine it belongs to. */
export const SEARCH_KEY_FIELDS: Record<SearchApiKeyField, KeyedSearchEngine> = {
  metasoApiKey: "metaso",
  tavilyApiKey: "tavily",
  perplexityApiKey: "perplexity",
  exaApiKey: "exa",
  braveApiKey: "brave",
  ollamaApiKey: "ollama",
};

export const MODEL_KEY_SECRET = "model-api-key";
const searchKeySecret = (engine: KeyedSearchEngine) => `search-key-${engine}`;

/** The agent-wide settings; the workspace belongs to each tab and lives with the tabs. */
export interface StoredSettings {
  reasoningEffort: ReasoningEffort;
  editMode: EditMode;
  budgetUsd: number | null;
  baseUrl?: string;
  model: string;
  editor?: string;
  webSearchEngine?: WebSearchEngine;
  webSearchEndpoint?: string;
  subagentModels?: Record<string, "flash" | "pro">;
  showSystemEvents?: boolean;
  recentWorkspaces: string[];
  /** Command prefixes the user chose to always allow. */
  allowedCommands: string[];
  /** Path prefixes outside the workspace the user chose to always allow. */
  allowedPaths: string[];
}

const DEFAULTS: StoredSettings = {
  reasoningEffort: "high",
  editMode: "review",
  budgetUsd: null,
  model: DEFAULT_MODEL,
  recentWorkspaces: [],
  allowedCommands: [],
  allowedPaths: [],
};

/** A validated patch: the agent-wide part, the new workspace, and the key changes. */
export interface CheckedPatch {
  settings: Partial<StoredSettings>;
  /** Fields the patch clears (null or empty text). */
  cleared: (keyof StoredSettings)[];
  workspaceDir?: string;
  searchKeys: Partial<Record<KeyedSearchEngine, string | null>>;
}

export class SettingsStore {
  private readonly file: string;
  private data: StoredSettings;

  constructor(home: string, private readonly secrets: SecretStore) {
    this.file = path.join(home, "settings.json");
    this.data = { ...DEFAULTS, ...sanitizeStored(readJson<Record<string, unknown>>(this.file) ?? {}) };
  }

  get current(): Readonly<StoredSettings> {
    return this.data;
  }

  apply(patch: CheckedPatch): void {
    const next: StoredSettings = { ...this.data, ...patch.settings };
    for (const field of patch.cleared) delete (next as Partial<StoredSettings>)[field];
    if (patch.cleared.includes("budgetUsd")) next.budgetUsd = null;
    this.data = next;
    for (const [engine, value] of Object.entries(patch.searchKeys) as [KeyedSearchEngine, string | null][]) {
      if (value === null) this.secrets.delete(searchKeySecret(engine));
      else this.secrets.set(searchKeySecret(engine), value);
    }
    this.save();
  }

  noteWorkspace(dir: string): void {
    const recent = [dir, ...this.data.recentWorkspaces.filter((d) => d !== dir)].slice(0, MAX_RECENT_WORKSPACES);
    if (recent.join("\n") === this.data.recentWorkspaces.join("\n")) return;
    this.data = { ...this.data, recentWorkspaces: recent };
    this.save();
  }

  allowCommand(prefix: string): void {
    if (!prefix || this.data.allowedCommands.includes(prefix)) return;
    this.data = { ...this.data, allowedCommands: [...this.data.allowedCommands, prefix] };
    this.save();
  }

  allowPath(prefix: string): void {
    if (!prefix || this.data.allowedPaths.includes(prefix)) return;
    this.data = { ...this.data, allowedPaths: [...this.data.allowedPaths, prefix] };
    this.save();
  }

  /** The `$settings` record of a tab working in `workspaceDir`. */
  fieldsFor(workspaceDir: string): SettingsFields {
    const s = this.data;
    const keys: Partial<Record<KeyedSearchEngine, string>> = {};
    for (const engine of Object.values(SEARCH_KEY_FIELDS)) {
      const prefix = this.secrets.prefix(searchKeySecret(engine));
      if (prefix !== undefined) keys[engine] = prefix;
    }
    const fields: SettingsFields = {
      reasoningEffort: s.reasoningEffort,
      editMode: s.editMode,
      budgetUsd: s.budgetUsd,
      baseUrl: s.baseUrl,
      apiKeyPrefix: this.secrets.prefix(MODEL_KEY_SECRET),
      workspaceDir,
      recentWorkspaces: s.recentWorkspaces.length > 0 ? [...s.recentWorkspaces] : [workspaceDir],
      model: s.model,
      editor: s.editor,
      webSearchEngine: s.webSearchEngine,
      webSearchEndpoint: s.webSearchEndpoint,
      webSearchApiKeys: Object.keys(keys).length > 0 ? keys : undefined,
      subagentModels: s.subagentModels,
      showSystemEvents: s.showSystemEvents,
      version: AGENT_VERSION,
    };
    // Absent values are left out of the line, not sent as null.
    for (const key of Object.keys(fields) as (keyof SettingsFields)[]) {
      if (fields[key] === undefined) delete fields[key];
    }
    return fields;
  }

  private save(): void {
    writeFileAtomic(this.file, JSON.stringify(this.data, null, 2) + "\n");
  }
}

/** Keeps only well-formed values of a settings file, so a hand edit cannot break the agent. */
function sanitizeStored(raw: Record<string, unknown>): Partial<StoredSettings> {
  const out: Partial<StoredSettings> = {};
  const checked = checkPatch(pick(raw, PATCHABLE));
  if (typeof checked !== "string") Object.assign(out, checked.settings);
  const strings = (v: unknown) => (Array.isArray(v) ? v.filter((x): x is string => typeof x === "string") : []);
  out.recentWorkspaces = strings(raw.recentWorkspaces);
  out.allowedCommands = strings(raw.allowedCommands);
  out.allowedPaths = strings(raw.allowedPaths);
  return out;
}

const PATCHABLE = [
  "reasoningEffort", "editMode", "budgetUsd", "baseUrl", "model", "editor",
  "showSystemEvents", "webSearchEngine", "webSearchEndpoint", "subagentModels",
] as const;

function pick(raw: Record<string, unknown>, keys: readonly string[]): Record<string, unknown> {
  const out: Record<string, unknown> = {};
  for (const k of keys) if (raw[k] !== undefined && raw[k] !== null) out[k] = raw[k];
  return out;
}

const isOneOf = <T extends string>(values: readonly T[], v: unknown): v is T =>
  typeof v === "string" && (values as readonly string[]).includes(v);

/**
 * Checks every field of a `settings_save` before anything is stored: one bad field rejects the
 * whole patch, so a half-applied change never happens. Returns the problem as text.
 */
export function checkPatch(raw: Record<string, unknown>): CheckedPatch | string {
  const out: CheckedPatch = { settings: {}, cleared: [], searchKeys: {} };
  for (const [field, value] of Object.entries(raw)) {
    if (field === "cmd" || field === "tabId") continue;
    switch (field) {
      case "reasoningEffort":
        if (!isOneOf(REASONING_EFFORTS, value)) return `reasoningEffort must be one of ${REASONING_EFFORTS.join(", ")}`;
        out.settings.reasoningEffort = value;
        break;
      case "editMode":
        if (!isOneOf(EDIT_MODES, value)) return `editMode must be one of ${EDIT_MODES.join(", ")}`;
        out.settings.editMode = value;
        break;
      case "budgetUsd":
        if (value === null) out.cleared.push("budgetUsd");
        else if (typeof value !== "number" || !Number.isFinite(value) || value < 0)
          return "budgetUsd must be a number of at least 0, or null";
        else out.settings.budgetUsd = value;
        break;
      case "baseUrl":
      case "editor":
      case "webSearchEndpoint": {
        if (value === null && field === "webSearchEndpoint") {
          out.cleared.push(field);
          break;
        }
        if (typeof value !== "string") return `${field} must be text`;
        const text = value.trim();
        if (text === "") out.cleared.push(field);
        else if (field !== "editor" && !/^https?:\/\/\S+$/i.test(text)) return `${field} must be an http or https address`;
        else out.settings[field] = text;
        break;
      }
      case "model":
        if (typeof value !== "string" || value.trim() === "") return "model must be a non-empty text";
        // Any id the endpoint serves is fine; one with blanks inside is no id at all.
        if (/[\s\u0000-\u001f\u007f]/.test(value.trim())) return "model must be one word without spaces";
        out.settings.model = value.trim();
        break;
      case "showSystemEvents":
        if (typeof value !== "boolean") return "showSystemEvents must be true or false";
        out.settings.showSystemEvents = value;
        break;
      case "webSearchEngine":
        if (!isOneOf(SEARCH_ENGINES, value)) return `webSearchEngine must be one of ${SEARCH_ENGINES.join(", ")}`;
        out.settings.webSearchEngine = value;
        break;
      case "subagentModels": {
        if (typeof value !== "object" || value === null || Array.isArray(value))
          return "subagentModels must be an object";
        const map: Record<string, "flash" | "pro"> = {};
        for (const [skill, cls] of Object.entries(value)) {
          if (cls !== "flash" && cls !== "pro") return `subagentModels.${skill} must be "flash" or "pro"`;
          map[skill] = cls;
        }
        out.settings.subagentModels = map;
        break;
      }
      case "workspaceDir":
        if (typeof value !== "string" || value.trim() === "") return "workspaceDir must be a non-empty text";
        out.workspaceDir = value.trim();
        break;
      default:
        if (field in SEARCH_KEY_FIELDS) {
          const engine = SEARCH_KEY_FIELDS[field as SearchApiKeyField];
          if (value === null) out.searchKeys[engine] = null;
          else if (typeof value !== "string" || value.trim() === "") return `${field} must be a non-empty text or null`;
          else out.searchKeys[engine] = value.trim();
          break;
        }
        return `unknown settings field: ${field}`;
    }
  }
  return out;
}
