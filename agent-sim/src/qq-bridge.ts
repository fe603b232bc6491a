import * as path from "node:path";
import type { QQDesktopSettingsState, QQRuntimeState } from "../../src/protocol.ts";
import type { Clock } from "./clock.ts";
import { readJson, writeFileAtomic } from "./fs-util.ts";
import type { SecretStore } from "./secret-store.ts";

const SECRET_NAME = "qq-app-secret";
const CONNECT_DELAY_MS = 800;
/** Accepted secrets look like the platform's: 16 to 64 letters and digits. */
const GOOD_SECRET = /^[A-Za-z0-9]{16,64}$/;

interface QQConfig {
  appId?: string;
  sandbox: boolean;
  enabled: boolean;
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

  constructor(home: string, private readonly secrets: SecretStore, private readonly clock: Clock, private readonly onChange: () => void) {
    this.file = path.join(home, "qq.json");
    const stored = readJson<Partial<QQConfig>>(this.file);
    this.config = {
      appId: typeof stored?.appId === "string" ? stored.appId : undefined,
      sandbox: stored?.sandbox !== false,
      enabled: false,
    };
  }

  state(): QQDesktopSettingsState {
    const { appId, sandbox, enabled } = this.config;
    const s: QQDesktopSettingsState = {
      sandbox,
      enabled,
      configured: !!appId && this.secrets.has(SECRET_NAME),
      runtimeState: this.runtime,
      access: "open (unbound)",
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
    writeFileAtomic(this.file, JSON.stringify({ appId: id, sandbox }, null, 2) + "\n");
    // New credentials end a live connection; it must be made again with them.
    if (changed && this.runtime !== "disconnected") {
      this.attempt++;
      this.runtime = "disconnected";
      this.config.enabled = false;
    }
    this.lastError = undefined;
    this.onChange();
  }

  connect(): void {
    if (this.runtime === "connected") return this.onChange();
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
    });
  }

  disconnect(): void {
    this.attempt++;
    this.runtime = "disconnected";
    this.config.enabled = false;
    this.lastError = undefined;
    this.onChange();
  }
}
