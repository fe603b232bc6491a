// The rules of the QQ Channel section: what its summary row says about the
// bridge the agent reports, and what its status button does.
import { t } from "../../i18n";
import type { QQDesktopSettingsState, QQRuntimeState } from "../../protocol";

/** What the section shows before the agent's first report. */
export const QQ_DEFAULT_STATE: QQDesktopSettingsState = {
  sandbox: true,
  enabled: false,
  configured: false,
  runtimeState: "disconnected",
  access: "open (unbound)",
};

/** The first six characters and "..." for a longer id; a shorter one whole; nothing for none. */
export function maskQQAppId(appId: string | undefined): string {
  if (!appId) return "";
  return appId.length > 6 ? `${appId.slice(0, 6)}...` : appId;
}

export type QQConnectIntent = "configure" | "disconnect" | "connect";

/** What the status button does: configure first, else toggle the connection (a failed or pending one retries). */
export function getQQConnectIntent(state: Pick<QQDesktopSettingsState, "configured" | "runtimeState">): QQConnectIntent {
  if (!state.configured) return "configure";
  return state.runtimeState === "connected" ? "disconnect" : "connect";
}

export function getQQStatusLabel(runtimeState: QQRuntimeState | string): string {
  switch (runtimeState) {
    case "connected":
      return t("settings.qqConnected");
    case "connecting":
      return t("settings.qqConnecting");
    case "failed":
      return t("settings.qqFailed");
    default:
      return t("settings.qqDisconnected");
  }
}

/** The colours of the status button: success, accent or danger. */
export function qqStatusTone(runtimeState: QQRuntimeState | string): "ok" | "accent" | "danger" {
  if (runtimeState === "connected") return "ok";
  if (runtimeState === "connecting") return "accent";
  return "danger";
}

// The agent's wordings of its access rule. The owner's id is the shortest text
// that lets an optional allow-list count follow it.
const OWNER = /^owner (.+?)(?:, allowlist (\d+))?$/;
const ALLOWLIST = /^allowlist (\d+)$/;
const FIRST_SENDER = /^first-sender \(runtime only, (.+)\)$/;

/** Who may talk to the bot, in the interface's words; anything unrecognised reads as open. */
export function describeQQAccessLabel(access: string): string {
  const owner = OWNER.exec(access);
  if (owner) {
    return owner[2] === undefined
      ? t("settings.qqAccessOwner", { openId: owner[1] })
      : t("settings.qqAccessOwnerWithAllowlist", { openId: owner[1], count: owner[2] });
  }
  const allowlist = ALLOWLIST.exec(access);
  if (allowlist) return t("settings.qqAccessAllowlist", { count: allowlist[1] });
  const firstSender = FIRST_SENDER.exec(access);
  if (firstSender) return t("settings.qqAccessRuntime", { openId: firstSender[1] });
  return t("settings.qqAccessOpen");
}

/** The line under the row's name: missing credentials, or id · environment · access. */
export function describeQQRowSummary(state: QQDesktopSettingsState): string {
  if (!state.configured) return t("settings.qqSummaryMissing");
  const id = state.appIdPreview || maskQQAppId(state.appId) || "unknown";
  return t("settings.qqSummaryDetail", {
    appId: t("settings.qqSummaryAppId", { appId: id }),
    environment: state.sandbox ? t("settings.qqSandbox") : t("settings.qqProduction"),
    access: describeQQAccessLabel(state.access),
  });
}
