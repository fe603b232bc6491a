import { beforeAll, describe, expect, it } from "vitest";
import { setLang } from "../../i18n";
import type { QQDesktopSettingsState } from "../../protocol";
import {
  QQ_DEFAULT_STATE,
  describeQQAccessLabel,
  describeQQRowSummary,
  getQQConnectIntent,
  getQQStatusLabel,
  maskQQAppId,
} from "./qq-settings";

beforeAll(() => setLang("en"));

const qq = (patch: Partial<QQDesktopSettingsState>): QQDesktopSettingsState => ({ ...QQ_DEFAULT_STATE, ...patch });

describe("QQ bridge helpers", () => {
  it.each([
    ["1234567890", "123456..."],
    ["1234567", "123456..."],
    ["123456", "123456"],
    ["42", "42"],
    ["", ""],
    [undefined, ""],
  ])("maskQQAppId(%j) is %j", (id, masked) => {
    expect(maskQQAppId(id)).toBe(masked);
  });

  it.each([
    [false, "connected", "configure"],
    [false, "disconnected", "configure"],
    [true, "connected", "disconnect"],
    [true, "disconnected", "connect"],
    [true, "connecting", "connect"],
    [true, "failed", "connect"],
  ] as const)("configured %s and %s: the button means %s", (configured, runtimeState, intent) => {
    expect(getQQConnectIntent({ configured, runtimeState })).toBe(intent);
  });

  it.each([
    ["connected", "Connected"],
    ["connecting", "Connecting"],
    ["failed", "Failed"],
    ["disconnected", "Disconnected"],
    ["something-new", "Disconnected"],
  ])("the status %s reads %s", (state, label) => {
    expect(getQQStatusLabel(state)).toBe(label);
  });

  it.each([
    ["owner abc", "Owner abc"],
    ["owner abc, allowlist 3", "Owner abc + allowlist 3"],
    ["owner o_1, allowlist 0", "Owner o_1 + allowlist 0"],
    // The id is the shortest text that lets a count follow it.
    ["owner a, allowlist 2, allowlist 5", "Owner a, allowlist 2 + allowlist 5"],
    ["owner a, allowlist x", "Owner a, allowlist x"],
    ["allowlist 0", "Allowlist 0"],
    ["allowlist 12", "Allowlist 12"],
    ["first-sender (runtime only, xyz)", "First sender (runtime only, xyz)"],
    ["owner", "Open (unbound)"],
    ["owner ", "Open (unbound)"],
    ["allowlist", "Open (unbound)"],
    ["allowlist many", "Open (unbound)"],
    ["first-sender (runtime only, )", "Open (unbound)"],
    ["open (unbound)", "Open (unbound)"],
    ["", "Open (unbound)"],
  ])("the access %j reads %j", (access, label) => {
    expect(describeQQAccessLabel(access)).toBe(label);
  });

  it.each([
    [QQ_DEFAULT_STATE, "Credentials not configured yet"],
    [qq({ configured: false, appId: "1234567890" }), "Credentials not configured yet"],
    [qq({ configured: true, appId: "1234567890", access: "owner abc, allowlist 3" }), "App ID 123456... · Sandbox · Owner abc + allowlist 3"],
    [qq({ configured: true, appId: "1234567890", appIdPreview: "12…90", sandbox: false }), "App ID 12…90 · Production · Open (unbound)"],
    [qq({ configured: true, access: "allowlist 2" }), "App ID unknown · Sandbox · Allowlist 2"],
  ])("the summary of %j reads %j", (state, summary) => {
    expect(describeQQRowSummary(state)).toBe(summary);
  });

  it("follows the interface language", () => {
    setLang("de");
    try {
      expect(describeQQRowSummary(qq({ configured: true, appId: "42", sandbox: false }))).not.toContain("Production");
      expect(getQQStatusLabel("connected")).not.toBe("Connected");
    } finally {
      setLang("en");
    }
  });
});
