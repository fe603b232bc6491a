import * as path from "node:path";
import type { QQDesktopSettingsState, QQRuntimeState } from "../../src/protocol.ts";
import type { Clock } from "./clock.ts";
import { readJson, writeFileAtomic } from "./fs-util.ts";
import type { SecretStore } from "./secret-store.ts";

const SECRET_NAME = "qq-app-secret";
const CONNECT_DELAY_MS = 800;
/** Accepted secrets look like the platform's: 16 to 64 letters and digits. */
const GOOD_SECRET = /^[A-Za-z0-9]{16,64}$/;
/** QQ open ids are opaque tokens; anything else in the file is a typo, not an id. */
const OPEN_ID = /^[A-Za-z0-9_-]{1,64}$/;

/**
 * Who may talk to the bot, as configured in qq.json (by hand, like the real agent's
 * config file): an owner, an allow-list, both, or neither. With neither, the first
 * sender after a connection binds the bot for that connection only.
 */
export interface QQAccessRules {
  owner?: string;
  allowlist?: string[];
}

interface QQConfig extends QQAccessRules {
  appId?: string;
  sandbox: boolean;
  enabled: boolean;
  /**
   * The stand-in's fake platform has no real users: when set, a message from this open id
   * arrives right after each connection, as the first message of a real bot would.
   */
  testSender?: string;
}

/** The agent's wording of the access rule; the interface reads exactly these forms. */
export function describeAccess(rules: QQAccessRules, boundSender: string | undefined): string {
  if (rules.owner) return rules.allowlist ? `owner ${rules.owner}, allowlist ${rules.allowlist.length}` : `owner ${rules.owner}`;
  if (rules.allowlist) return `allowlist ${rules.allowlist.length}`;
  if (boundSender) return `first-sender (runtime only, ${boundSender})`;
  return "open (unbound)";
}

function readConfig(file: string): Omit<QQConfig, "enabled"> {
  const stored = readJson<Record<string, unknown>>(file) ?? {};
  const openId = (v: unknown) => (typeof v === "string" && OPEN_ID.test(v) ? v : undefined);
  const config: Omit<QQConfig, "enabled"> = {
    appId: typeof stored.appId === "string" ? stored.appId : undefined,
    sandbox: stored.sandbox !== false,
    owner: openId(stored.owner),
    testSender: openId(stored.testSender),
  };
  if (Array.isArray(stored.allowlist)) config.allowlist = stored.allowlist.filter((id) => openId(id) !== undefined);
  return config;
}

/**
 * The QQ bot bridge: disconnected → connecting → connected (or failed on a secret the platform
 * would refuse). The app secret is kept in the secret store and never leaves the agent: the
 * state reports whether one is configured, not what it is.
 */
export class QQBridge {
  private readonly file: string;
  private config: QQConfig;
  private runtime: QQRuntimeState = "disconnected";
  private lastError: string | undefined;
  private attempt = 0;
  /** The first sender of this connection, when no owner or allow-list is configured. */
  private boundSender: string | undefined;

  constructor(home: string, private readonly secrets: SecretStore, private readonly clock: Clock, private readonly onChange: () => void) {
    this.file = path.join(home, "qq.json");
    this.config = { ...readConfig(this.file), enabled: false };
  }

  state(): QQDesktopSettingsState {
    const { appId, sandbox, enabled } = this.config;
    const s: QQDesktopSettingsState = {
      sandbox,
      enabled,
      configured: !!appId && this.secrets.has(SECRET_NAME),
      runtimeState: this.runtime,
      access: describeAccess(this.config, this.boundSender),
    };
    if (appId) {
      s.appId = appId;
      s.appIdPreview = appId.length > 6 ? `${appId.slice(0, 6)}...` : appId;
    }
    if (this.lastError) s.lastError = this.lastError;
    return s;
  }

  /**
   * Saves the configuration. An empty secret keeps the stored one: the interface never gets
   * the secret back, so its form sends an empty field when the user did not retype it.
   */
  configure(appId: string | undefined, appSecret: string | undefined, sandbox: boolean): void {
    const id = appId?.trim() || undefined;
    const changed = id !== this.config.appId || sandbox !== this.config.sandbox || !!appSecret?.trim();
    this.config = { ...this.config, appId: id, sandbox };
    if (appSecret?.trim()) this.secrets.set(SECRET_NAME, appSecret.trim());
    if (!id) this.secrets.delete(SECRET_NAME);
    // The access rules and the test sender are edited by hand in the same file: keep them.
    const stored = readJson<Record<string, unknown>>(this.file) ?? {};
    writeFileAtomic(this.file, JSON.stringify({ ...stored, appId: id, sandbox }, null, 2) + "\n");
    // New credentials end a live connection; it must be made again with them.
    if (changed && this.runtime !== "disconnected") {
      this.attempt++;
      this.runtime = "disconnected";
      this.config.enabled = false;
      this.boundSender = undefined;
    }
    this.lastError = undefined;
    this.onChange();
  }

  connect(): void {
    if (this.runtime === "connected") return this.onChange();
    // Access rules edited since the last connection apply from this one on.
    const { owner, allowlist, testSender } = readConfig(this.file);
    this.config = { ...this.config, owner, allowlist, testSender };
    this.boundSender = undefined;
    if (!this.state().configured) {
      this.runtime = "failed";
      this.lastError = "not configured: save an App ID and App Secret first";
      return this.onChange();
    }
    const attempt = ++this.attempt;
    this.config.enabled = true;
    this.runtime = "connecting";
    this.lastError = undefined;
    this.onChange();
    void this.clock.sleep(CONNECT_DELAY_MS).then(() => {
      if (attempt !== this.attempt) return;
      if (GOOD_SECRET.test(this.secrets.get(SECRET_NAME) ?? "")) {
        this.runtime = "connected";
      } else {
        this.runtime = "failed";
        this.config.enabled = false;
        this.lastError = "authentication failed: the platform refused the App Secret";
      }
      this.onChange();
      if (this.runtime === "connected" && this.config.testSender) this.receive(this.config.testSender);
    });
  }

  /** A message from `openId` reached the bot; with no configured rule its first sender binds it. */
  receive(openId: string): void {
    if (this.runtime !== "connected" || this.config.owner || this.config.allowlist || this.boundSender) return;
    this.boundSender = openId;
    this.onChange();
  }

  disconnect(): void {
    this.attempt++;
    this.runtime = "disconnected";
    this.config.enabled = false;
    this.lastError = undefined;
    this.boundSender = undefined;
    this.onChange();
  }
}
