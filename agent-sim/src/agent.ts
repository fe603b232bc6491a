import * as path from "node:path";
import type { ExternalSessionSource } from "../../src/protocol.ts";
import { Balance } from "./balance.ts";
import type { Clock } from "./clock.ts";
import { CommandError, bool, integer, oneOf, optionalText, text, verdict, type Fields } from "./command-fields.ts";
import { ensureDir, isDirectory, isSafeName, realpathOr } from "./fs-util.ts";
import { JobManager } from "./jobs.ts";
import { McpHub } from "./mcp-hub.ts";
import { McpRegistry } from "./mcp.ts";
import { MemoryStore } from "./memory.ts";
import { previewMention, queryMentions } from "./mentions.ts";
import type { Options } from "./options.ts";
import type { Outbox } from "./outbox.ts";
import { QQBridge } from "./qq-bridge.ts";
import { scrubSecret } from "./scrub-secret.ts";
import { SecretStore } from "./secret-store.ts";
import { SessionImporter } from "./session-import.ts";
import { MAX_TITLE_CHARS, SessionStore } from "./session-store.ts";
import { MODEL_KEY_SECRET, SettingsStore, checkPatch } from "./settings-store.ts";
import { killForegroundCommands } from "./shell-command.ts";
import { TabAgent, type AgentServices } from "./tab-agent.ts";
import { TabStore } from "./tab-store.ts";

const SOURCES = ["claude", "codex"] as const satisfies readonly ExternalSessionSource[];


/**
 * The stand-in agent: reads one command per line, keeps the tabs and every store, and answers
 * with events. A bad line or a failing command is reported and never ends the agent.
 */
export class Agent {
  private readonly secrets: SecretStore;
  private readonly settings: SettingsStore;
  private readonly sessions: SessionStore;
  private readonly importer: SessionImporter;
  private readonly tabStore: TabStore;
  private readonly jobs: JobManager;
  private readonly memory: MemoryStore;
  private readonly mcp: McpRegistry;
  private readonly mcpHub: McpHub | undefined;
  private readonly qq: QQBridge;
  private readonly balance: Balance;
  private readonly tabs = new Map<string, TabAgent>();
  private readonly services: AgentServices;
  private warningIds = 0;

  constructor(private readonly opts: Options, private readonly out: Outbox, clock: Clock) {
    ensureDir(opts.home, 0o700);
    this.secrets = new SecretStore(opts.home);
    if (opts.seedApiKey && !this.secrets.has(MODEL_KEY_SECRET)) this.secrets.set(MODEL_KEY_SECRET, opts.seedApiKey);
    // Whatever a failure's text quotes, the log never shows the model key.
    out.scrubDiagnostics((text) => scrubSecret(text, this.secrets.get(MODEL_KEY_SECRET)));
    this.settings = new SettingsStore(opts.home, this.secrets);
    this.sessions = new SessionStore(opts.home);
    this.importer = new SessionImporter(opts.home, this.sessions, opts.importStores);
    this.tabStore = new TabStore(opts.home, realpathOr(opts.initialWorkspace));
    this.jobs = new JobManager(clock, () => this.out.broadcast("$jobs", { items: this.jobs.list() }));
    this.memory = new MemoryStore(opts.home);
    // The scripted mode starts no servers: its tests and demos stay deterministic.
    this.mcpHub = opts.scripted
      ? undefined
      : new McpHub(realpathOr(opts.initialWorkspace), () => this.forEachTab((t) => this.pushMcp(t)), (line) => this.out.diagnostic(line));
    this.mcp = new McpRegistry(opts.home, this.mcpHub);
    this.balance = new Balance(opts.home);
    this.qq = new QQBridge(opts.home, this.secrets, clock, () => this.forEachTab((t) => this.sendQQ(t)));
    this.services = {
      out,
      clock,
      home: opts.home,
      settings: this.settings,
      sessions: this.sessions,
      jobs: this.jobs,
      memory: this.memory,
      mcp: this.mcp,
      mcpHub: this.mcpHub,
      scripted: opts.scripted,
      modelKey: () => this.secrets.get(MODEL_KEY_SECRET),
      nextWarningId: () => ++this.warningIds,
      sessionsChanged: (workspace) => this.forEachTab((t) => t.workspace === workspace && t.pushSessions()),
      spend: (usd) => {
        if (usd <= 0) return;
        this.balance.spend(usd);
        this.forEachTab((t) => this.out.toTab(t.id, "$balance", this.balance.event()));
      },
    };
    for (const record of this.tabStore.tabs) {
      this.tabs.set(record.id, new TabAgent(record, this.services));
      this.settings.noteWorkspace(record.workspaceDir);
    }
  }

  /** At start the agent announces its tabs on its own, as after a resync. */
  start(): void {
    this.resync();
    this.mcpHub?.sync(this.mcp.configured);
  }

  handleLine(line: string): Promise<void> {
    let c: unknown;
    try {
      c = JSON.parse(line);
    } catch {
      return this.reject(tabIdIn(line), `malformed command line (not JSON): ${describeLine(line)}`);
    }
    if (typeof c !== "object" || c === null || Array.isArray(c))
      return this.reject(undefined, `malformed command line (not an object): ${describeLine(line)}`);
    const fields = c as Fields;
    const tabId = typeof fields.tabId === "string" ? fields.tabId : undefined;
    if (typeof fields.cmd !== "string") return this.reject(tabId, `command without a "cmd" name (${describeLine(line)})`);
    return this.dispatch(fields.cmd, fields, tabId);
  }

  /** Ends every turn and job; resolves when nothing the agent started is left running. */
  async shutdown(): Promise<void> {
    this.out.close();
    for (const tab of this.tabs.values()) void tab.close();
    killForegroundCommands();
    await Promise.all([this.jobs.shutdown(400), this.mcpHub?.closeAll(400)]);
  }

  /** The last resort before exit: every process group the agent started gets SIGKILL. */
  killEverything(): void {
    killForegroundCommands();
    this.jobs.killAll();
    this.mcpHub?.killAll();
  }

  // ---- routing ---------------------------------------------------------------------

  private async dispatch(cmd: string, c: Fields, tabId: string | undefined): Promise<void> {
    try {
      switch (cmd) {
        case "desktop_resync":
          return this.resync();
        case "tab_open":
          return this.openTab();
        case "tab_close":
          return await this.closeTab(c, tabId);
        case "tab_activate":
          return this.activateTab(tabId);
      }
      const tab = tabId === undefined ? undefined : this.tabs.get(tabId);
      if (!tab) return this.out.diagnostic(`${cmd}: ${tabId === undefined ? "no tabId" : `unknown tab ${tabId}`}; command ignored`);
      await this.tabCommand(cmd, tab, c);
    } catch (err) {
      if (err instanceof CommandError) return this.reject(tabId, `${cmd}: ${err.message}`);
      this.out.diagnostic(`${cmd} failed: ${(err as Error).stack ?? err}`);
      return this.reject(tabId, `${cmd} failed: ${(err as Error).message}`);
    }
  }

  /** A problem with a command: `$error` to its tab, or a diagnostic line when no tab is known. */
  private async reject(tabId: string | undefined, message: string): Promise<void> {
    if (tabId !== undefined && this.tabs.has(tabId)) this.out.error(tabId, message);
    else this.out.diagnostic(message);
  }

  private forEachTab(fn: (tab: TabAgent) => void): void {
    for (const tab of this.tabs.values()) fn(tab);
  }

  // ---- tabs ------------------------------------------------------------------------

  private resync(): void {
    const activeId = this.tabStore.activeId;
    for (const tab of this.tabs.values())
      this.out.toTab(tab.id, "$tab_opened", { workspaceDir: tab.workspace, active: tab.id === activeId });
    for (const tab of this.tabs.values()) {
      this.announce(tab);
      tab.reannounceApprovals();
    }
    this.out.broadcast("$jobs", { items: this.jobs.list() });
  }

  /** Everything the interface cannot ask for: settings, readiness and the pushed lists. */
  private announce(tab: TabAgent): void {
    this.sendSettings(tab);
    this.out.toTab(tab.id, this.secrets.has(MODEL_KEY_SECRET) ? "$ready" : "$needs_setup", {});
    tab.pushSessions();
    tab.pushSkills();
    this.sendMcp(tab);
    tab.pushMemory();
    tab.pushContext();
    this.out.toTab(tab.id, "$balance", this.balance.event());
  }

  private openTab(): void {
    const workspace = this.tabs.get(this.tabStore.activeId)?.workspace ?? realpathOr(this.opts.initialWorkspace);
    const record = this.tabStore.open(workspace);
    const tab = new TabAgent(record, this.services);
    this.tabs.set(record.id, tab);
    this.out.toTab(tab.id, "$tab_opened", { workspaceDir: tab.workspace, active: true });
    this.announce(tab);
  }

  private async closeTab(c: Fields, tabId: string | undefined): Promise<void> {
    const tab = tabId === undefined ? undefined : this.tabs.get(tabId);
    if (!tab) return this.out.diagnostic(`tab_close: unknown tab ${String(c.tabId)}`);
    if (this.tabs.size === 1) throw new CommandError("the last tab cannot be closed");
    this.tabs.delete(tab.id);
    this.tabStore.close(tab.id);
    await tab.close();
    this.out.toTab(tab.id, "$tab_closed", {});
  }

  private activateTab(tabId: string | undefined): void {
    if (tabId === undefined || !this.tabs.has(tabId)) return this.out.diagnostic(`tab_activate: unknown tab ${tabId}`);
    this.tabStore.activate(tabId);
  }

  // ---- shared pushes -----------------------------------------------------------------

  private sendSettings(tab: TabAgent): void {
    this.out.toTab(tab.id, "$settings", this.settings.fieldsFor(tab.workspace));
  }

  private sendMcp(tab: TabAgent): void {
    this.out.toTab(tab.id, "$mcp_specs", { specs: this.mcp.list(), bridged: this.mcp.bridged });
  }

  private sendQQ(tab: TabAgent): void {
    this.out.toTab(tab.id, "$qq_settings", this.qq.state());
  }

  // ---- commands ------------------------------------------------------------------------

  /**
   * Runs one tab command. Handlers return quickly: turns run on their own, so the next line
   * is read while a turn streams or waits for an approval.
   */
  private tabCommand(cmd: string, tab: TabAgent, c: Fields): void | Promise<void> {
    switch (cmd) {
      case "user_input": return this.userInput(tab, c);
      case "skill_run": return this.skillRun(tab, c);
      case "btw": return this.btw(tab, c);
      case "abort": return tab.abort();
      case "new_chat": return tab.newChat();
      case "retry": return tab.retry();
      case "compact_history": return tab.compact();
      case "confirm_response": return this.answer("confirm", tab, c);
      case "choice_response": return this.answer("choice", tab, c);
      case "plan_response": return this.answer("plan", tab, c);
      case "checkpoint_response": return this.answer("checkpoint", tab, c);
      case "revision_response": return this.answer("revision", tab, c);
      case "settings_save": return this.settingsSave(tab, c);
      case "setup_save_key": return this.setupSaveKey(c);
      case "session_load": return tab.loadSession(this.sessionName(c));
      case "session_rename": return this.sessionRename(tab, c);
      case "session_delete": return this.sessionDelete(tab, c);
      case "session_import_scan": return this.out.toTab(tab.id, "$session_import_sources", { apps: this.importer.scan() });
      case "session_import_bulk": return this.importBulk(tab, c);
      case "session_import": return this.importOne(tab, c);
      case "mention_query": return this.mentionQuery(tab, c);
      case "mention_preview": return this.mentionPreview(tab, c);
      case "mention_picked": return void text(c, "path");
      case "memory_read": return this.memoryRead(tab, c);
      case "mcp_specs_add": return this.mcpChange(true, c);
      case "mcp_specs_remove": return this.mcpChange(false, c);
      case "jobs_list": return this.jobsList(tab);
      case "jobs_stop": return this.jobsStop(tab, c);
      case "jobs_stop_all": return this.jobsStopAll(tab);
      case "qq_status_get": return this.sendQQ(tab);
      case "qq_connect": return this.qq.connect();
      case "qq_disconnect": return this.qq.disconnect();
      case "qq_config_save": return this.qqConfigSave(c);
      default: return this.reject(tab.id, `unknown command: ${cmd}`);
    }
  }

  private requireKey(): void {
    if (!this.secrets.has(MODEL_KEY_SECRET)) throw new CommandError("no model API key is stored yet; save one first");
  }

  private userInput(tab: TabAgent, c: Fields): void {
    const t = text(c, "text", { nonEmpty: true }).trim();
    this.requireKey();
    tab.userInput(t);
  }

  private skillRun(tab: TabAgent, c: Fields): void {
    const name = text(c, "name", { nonEmpty: true });
    const args = optionalText(c, "args")?.trim() || undefined;
    this.requireKey();
    const skill = tab.skills().find((s) => s.name === name);
    if (!skill) throw new CommandError(`no skill named "${name}"`);
    tab.skillRun(skill, args);
  }

  private btw(tab: TabAgent, c: Fields): void {
    const t = text(c, "text", { nonEmpty: true }).trim();
    this.requireKey();
    void tab.btw(t);
  }

  private answer(kind: "confirm" | "choice" | "plan" | "checkpoint" | "revision", tab: TabAgent, c: Fields): void {
    const id = integer(c, "id");
    const types = {
      confirm: ["run_once", "deny", "always_allow"],
      choice: ["pick", "cancel"],
      plan: ["approve", "refine", "cancel"],
      checkpoint: ["continue", "revise", "stop"],
      revision: ["accepted", "rejected"],
    }[kind];
    const response = verdict(c, types);
    if (response.type === "always_allow") text(response, "prefix");
    if (response.type === "pick") text(response, "optionId", { nonEmpty: true });
    // A late answer to a request that ended with its turn is expected and harmless.
    if (!tab.answer(kind, id, response)) this.out.diagnostic(`${kind} answer for #${id} of ${tab.id}: no such open request`);
  }

  private async settingsSave(tab: TabAgent, c: Fields): Promise<void> {
    const patch = checkPatch(c);
    if (typeof patch === "string") {
      this.sendSettings(tab); // undo what the interface may already show
      throw new CommandError(patch);
    }
    let workspace: string | undefined;
    if (patch.workspaceDir !== undefined) {
      workspace = path.resolve(patch.workspaceDir);
      if (!path.isAbsolute(patch.workspaceDir) || !isDirectory(workspace)) {
        this.sendSettings(tab);
        throw new CommandError(`not a directory: ${patch.workspaceDir}`);
      }
      workspace = realpathOr(workspace);
    }
    const global = Object.keys(patch.settings).length > 0 || patch.cleared.length > 0 || Object.keys(patch.searchKeys).length > 0;
    this.settings.apply(patch);
    if (workspace !== undefined && workspace !== tab.workspace) {
      this.tabStore.setWorkspace(tab.id, workspace);
      this.settings.noteWorkspace(workspace);
      await tab.switchWorkspace(this.tabStore.find(tab.id)!);
    }
    this.sendSettings(tab);
    if (workspace !== undefined) {
      tab.pushSessions();
      tab.pushSkills();
      tab.pushMemory();
      tab.pushContext();
    }
    if (global) this.forEachTab((t) => t !== tab && this.sendSettings(t));
  }

  private setupSaveKey(c: Fields): void {
    const key = text(c, "key", { nonEmpty: true }).trim();
    if (/\s/.test(key)) throw new CommandError("the key must not contain spaces or line breaks");
    this.secrets.set(MODEL_KEY_SECRET, key);
    this.forEachTab((t) => {
      this.sendSettings(t);
      this.out.toTab(t.id, "$ready", {});
    });
  }

  private sessionName(c: Fields): string {
    const name = text(c, "name", { nonEmpty: true });
    if (!isSafeName(name)) throw new CommandError(`not a valid session name: ${clip(name)}`);
    return name;
  }

  private sessionRename(tab: TabAgent, c: Fields): void {
    const name = this.sessionName(c);
    const title = text(c, "title").trim();
    if ([...title].length > MAX_TITLE_CHARS) throw new CommandError(`the title is longer than ${MAX_TITLE_CHARS} characters`);
    if (!this.sessions.rename(tab.workspace, name, title)) throw new CommandError(`no session named "${name}" in this workspace`);
    this.services.sessionsChanged(tab.workspace);
  }

  private async sessionDelete(tab: TabAgent, c: Fields): Promise<void> {
    const name = this.sessionName(c);
    if (!this.sessions.delete(tab.workspace, name)) throw new CommandError(`no session named "${name}" in this workspace`);
    for (const t of this.tabs.values()) if (t.workspace === tab.workspace) await t.sessionDeleted(name);
    this.services.sessionsChanged(tab.workspace);
  }

  private importBulk(tab: TabAgent, c: Fields): void {
    const sources = c.sources;
    if (!Array.isArray(sources) || sources.some((s) => !(SOURCES as readonly unknown[]).includes(s)))
      throw new CommandError(`sources must be a list of ${SOURCES.join(", ")}`);
    const counts = this.importer.bulk(sources as ExternalSessionSource[], tab.workspace);
    this.out.toTab(tab.id, "$session_import_result", counts);
    this.services.sessionsChanged(tab.workspace);
  }

  private importOne(tab: TabAgent, c: Fields): void {
    const source = oneOf(c, "source", SOURCES);
    const file = text(c, "path", { nonEmpty: true }).trim();
    const name = optionalText(c, "name")?.trim() || undefined;
    const { counts, problem } = this.importer.single(source, file, name, tab.workspace);
    if (problem) this.out.error(tab.id, problem);
    this.out.toTab(tab.id, "$session_import_result", counts);
    this.services.sessionsChanged(tab.workspace);
  }

  private mentionQuery(tab: TabAgent, c: Fields): void {
    const query = text(c, "query");
    const nonce = integer(c, "nonce");
    const results = queryMentions(tab.workspace, query);
    // Typing "@../" is not worth an error card; it simply finds nothing.
    if (!results) this.out.diagnostic(`mention_query: ${clip(query)} leaves the workspace`);
    this.out.toTab(tab.id, "$mention_results", { nonce, query, results: results ?? [] });
  }

  private mentionPreview(tab: TabAgent, c: Fields): void {
    const p = text(c, "path", { nonEmpty: true });
    const nonce = integer(c, "nonce");
    const preview = previewMention(tab.workspace, p);
    if (!preview) throw new CommandError(`${clip(p)} is outside the workspace`);
    this.out.toTab(tab.id, "$mention_preview", { nonce, path: p, ...preview });
  }

  private memoryRead(tab: TabAgent, c: Fields): void {
    const p = text(c, "path", { nonEmpty: true });
    const detail = this.memory.detail(tab.workspace, p);
    if (!detail) throw new CommandError(`no memory entry at ${clip(p)}`);
    this.out.toTab(tab.id, "$memory_detail", { detail });
  }

  private mcpChange(add: boolean, c: Fields): void {
    const spec = text(c, "spec", { nonEmpty: true }).trim();
    if (add) this.mcp.add(spec);
    else if (!this.mcp.remove(spec)) throw new CommandError(`no MCP server configured as ${clip(spec)}`);
    this.mcpHub?.sync(this.mcp.configured);
    this.forEachTab((t) => this.pushMcp(t));
  }

  private pushMcp(tab: TabAgent): void {
    this.sendMcp(tab);
    tab.pushContext();
  }

  private jobsList(tab: TabAgent): void {
    this.out.toTab(tab.id, "$jobs", { items: this.jobs.list() });
  }

  private jobsStop(tab: TabAgent, c: Fields): void {
    const id = integer(c, "jobId");
    if (!this.jobs.list().some((j) => j.id === id)) throw new CommandError(`no job #${id}`);
    this.jobs.stop(id);
    this.jobsList(tab);
  }

  private jobsStopAll(tab: TabAgent): void {
    this.jobs.stopAll();
    this.jobsList(tab);
  }

  private qqConfigSave(c: Fields): void {
    const appId = optionalText(c, "appId");
    const appSecret = optionalText(c, "appSecret");
    const sandbox = bool(c, "sandbox");
    this.qq.configure(appId, appSecret, sandbox);
  }
}

/** A tab named by a line that did not parse, so its problem can still reach that tab. */
function tabIdIn(line: string): string | undefined {
  return /"tabId"\s*:\s*"([^"\\]{1,100})"/.exec(line)?.[1];
}

/**
 * What a bad line is said to be. Never its text: a broken line may carry a key (a cut-off
 * setup_save_key), and problems are shown to the user and written to the log.
 */
function describeLine(line: string): string {
  const cmd = /"cmd"\s*:\s*"([a-z_]{1,40})"/.exec(line)?.[1];
  return `${line.length} characters${cmd ? `, cmd "${cmd}"` : ""}`;
}

function clip(s: string): string {
  return s.length > 120 ? `${s.slice(0, 117)}…` : s;
}
