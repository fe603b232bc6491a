// The settings dialog inside a real tab: its openers, its frame, and what each
// page sends to the agent (the command lines the tab really writes).
import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { getAppearance, setTheme } from "../../appearance/theme";
import { setLang } from "../../i18n";
import type { IncomingEvent, SettingsFields } from "../../protocol";
import type { ActionSink } from "../../root/dispatch-registry";
import type { TabMeta } from "../../root/state";
import { resetCurrencyForTests } from "../status/currency";
import { installRuntimeTestHost, type RuntimeTestHost } from "../../test-support/runtime-host";
import { settings as settingsFixture } from "../../test-support/state-fixtures";
import { SETTINGS_VIEW, TabRuntimeView } from "../tab/tab-view";

// Each case renders a whole tab; the shared machine can be slow to.
vi.setConfig({ testTimeout: 30_000 });

let host: RuntimeTestHost;
beforeAll(async () => {
  setLang("en");
  // The dialog opens at once here, as it does in the app once its code has loaded.
  await SETTINGS_VIEW.load();
});
beforeEach(() => {
  host = installRuntimeTestHost();
  vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(() => {
  vi.restoreAllMocks();
  setLang("en");
  setTheme("dark");
  localStorage.clear();
  resetCurrencyForTests();
});

type Sent = Record<string, unknown> & { cmd: string };

function renderTab() {
  let sink: ActionSink | undefined;
  const tabs: TabMeta[] = [{ id: "a", workspaceDir: "/w/a" }];
  render(
    <TabRuntimeView
      tabId="a"
      focused
      registerDispatch={(_, s) => (sink = s ?? undefined)}
      onNewTab={vi.fn()}
      onCloseTab={vi.fn()}
      closeTab={vi.fn()}
      canCloseTab={false}
      tabs={tabs}
      focusedTabId="a"
      setFocusedTabId={vi.fn()}
    />,
  );
  const emit = (event: Record<string, unknown>) => act(() => sink!({ t: "incoming", event: { tabId: "a", ...event } as IncomingEvent }));
  const reportSettings = (patch: Partial<SettingsFields> = {}) => emit({ type: "$settings", ...settingsFixture(patch) });
  /** Commands sent from here on, without the tab's own status polls. */
  let from = host.lines.length;
  const sent = (): Sent[] =>
    host.lines
      .slice(from)
      .map((l) => JSON.parse(l) as Sent)
      .filter((c) => c.cmd !== "jobs_list");
  const forget = () => {
    from = host.lines.length;
  };
  const dialog = () => screen.queryByTestId("settings-dialog");
  const page = () => dialog()?.getAttribute("data-page");
  const ctrlComma = () => act(() => void fireEvent.keyDown(document.body, { key: ",", ctrlKey: true }));
  const escape = (target: Element = document.body) => act(() => void fireEvent.keyDown(target, { key: "Escape" }));
  return { emit, reportSettings, sent, forget, dialog, page, ctrlComma, escape };
}

/** A tab with its settings reported and the dialog open at `pageId`. */
function openAt(pageId: string, patch: Partial<SettingsFields> = {}) {
  const tab = renderTab();
  tab.emit({ type: "$ready" });
  tab.reportSettings(patch);
  tab.ctrlComma();
  if (pageId !== "general") {
    fireEvent.click(within(tab.dialog()!).getByRole("button", { name: navLabel(pageId) }));
  }
  tab.forget();
  return { ...tab, view: within(tab.dialog()!) };
}

const NAV: Record<string, string> = {
  general: "General",
  models: "Models",
  mcp: "MCP Servers",
  skills: "Skills",
  memory: "Memory",
  rules: "Approval Rules",
  billing: "Account & Billing",
  shortcuts: "Shortcuts",
};
const navLabel = (id: string) => new RegExp(`^${NAV[id].replace("&", "\\&")}$`);

/** Types `text` and presses Enter: with the slash popup open Enter picks its first entry, else it sends. */
function enterInComposer(text: string, { viaPopup = false } = {}) {
  const input = screen.getByTestId("composer-input");
  fireEvent.change(input, { target: { value: text } });
  if (!viaPopup) fireEvent.keyDown(input, { key: "Escape" });
  fireEvent.keyDown(input, { key: "Enter" });
}
const sendFromComposer = (text: string) => enterInComposer(text);

describe("openers", () => {
  it("before the agent's first settings nothing opens; the dialog appears at the requested page once they arrive", () => {
    const tab = renderTab();
    tab.emit({ type: "$ready" });
    sendFromComposer("/skills");
    expect(tab.dialog()).toBeNull();
    tab.reportSettings();
    expect(tab.page()).toBe("skills");
  });

  it("an open flag without a drawn dialog leaves Escape to stop the turn", () => {
    const tab = renderTab();
    tab.emit({ type: "$ready" });
    sendFromComposer("hello");
    tab.ctrlComma();
    tab.forget();
    tab.escape();
    expect(tab.sent().map((c) => c.cmd)).toEqual(["abort"]);
  });

  // "/model" opens its page only from the popup: sent, it is a message like any other.
  it.each([
    ["/model", true, "models"],
    ["/skills", true, "skills"],
    ["/skill", false, "skills"],
    ["/skills", false, "skills"],
    ["/search-engine", false, "general"],
    ["/se", false, "general"],
  ])("%s (from the popup: %s) opens the %s page and sends nothing", (text, viaPopup, pageId) => {
    const tab = renderTab();
    tab.emit({ type: "$ready" });
    tab.reportSettings();
    tab.forget();
    enterInComposer(text, { viaPopup });
    expect(tab.page()).toBe(pageId);
    expect(tab.sent()).toEqual([]);
  });

  it("the title bar menu opens the general page; Ctrl+, toggles it", () => {
    const tab = renderTab();
    tab.emit({ type: "$ready" });
    tab.reportSettings();
    fireEvent.click(screen.getByTitle("More"));
    fireEvent.click(screen.getByRole("menuitem", { name: /^Settings/ }));
    expect(tab.page()).toBe("general");
    tab.ctrlComma();
    expect(tab.dialog()).toBeNull();
    tab.ctrlComma();
    expect(tab.page()).toBe("general");
  });
});

describe("frame", () => {
  it("lists the eight pages and shows the current one's title and description", () => {
    const { view } = openAt("general");
    const nav = view.getByRole("navigation");
    expect(within(nav).getAllByRole("button").map((b) => b.textContent)).toEqual(Object.values(NAV));
    fireEvent.click(within(nav).getByRole("button", { name: /^Memory$/ }));
    expect(view.getByRole("heading", { level: 2 }).textContent).toBe("Memory");
    expect(view.getByText("CLAUDE.md / AGENTS.md injection")).toBeTruthy();
    expect(within(nav).getByRole("button", { name: /^Memory$/ }).getAttribute("aria-current")).toBe("page");
  });

  it("a click on the mask closes it, a click inside does not", () => {
    const tab = openAt("general");
    fireEvent.mouseDown(tab.dialog()!);
    fireEvent.click(tab.dialog()!);
    expect(tab.dialog()).not.toBeNull();
    const mask = screen.getByTestId("settings-mask");
    fireEvent.mouseDown(mask);
    fireEvent.click(mask);
    expect(tab.dialog()).toBeNull();
  });

  it("Escape closes it without saving the field being edited, and does not stop the turn behind it", () => {
    const tab = renderTab();
    tab.emit({ type: "$ready" });
    tab.reportSettings({ editor: "code" });
    sendFromComposer("hello");
    tab.ctrlComma();
    tab.forget();
    const editor = screen.getByTestId("settings-editor");
    fireEvent.focus(editor);
    fireEvent.change(editor, { target: { value: "vim" } });
    tab.escape(editor);
    fireEvent.blur(editor);
    expect(tab.dialog()).toBeNull();
    expect(tab.sent()).toEqual([]);
  });

  it("Escape outside the dialog closes it after a surface above it, and never stops the turn", () => {
    const tab = renderTab();
    tab.emit({ type: "$ready" });
    tab.reportSettings();
    sendFromComposer("hello");
    tab.ctrlComma();
    act(() => void fireEvent.keyDown(document.body, { key: "k", ctrlKey: true }));
    tab.forget();
    tab.escape();
    expect(tab.dialog()).not.toBeNull();
    tab.escape();
    expect(tab.dialog()).toBeNull();
    expect(tab.sent()).toEqual([]);
  });

  it("keeps Tab inside the dialog", () => {
    const { dialog } = openAt("shortcuts");
    const focusable = [...dialog()!.querySelectorAll<HTMLElement>("button")];
    const last = focusable[focusable.length - 1];
    last.focus();
    fireEvent.keyDown(last, { key: "Tab" });
    expect(document.activeElement).toBe(focusable[0]);
    fireEvent.keyDown(focusable[0], { key: "Tab", shiftKey: true });
    expect(document.activeElement).toBe(last);
  });

  it("the close button takes the focus from a field first, so the field still saves", () => {
    const tab = openAt("general");
    const budget = screen.getByTestId("settings-budget");
    fireEvent.change(budget, { target: { value: "2" } });
    fireEvent.blur(budget); // what the press on the button does first
    fireEvent.click(screen.getByTestId("settings-close"));
    expect(tab.dialog()).toBeNull();
    expect(tab.sent()).toEqual([{ tabId: "a", cmd: "settings_save", budgetUsd: 2 }]);
  });

  it("switching pages discards the drafts of the page left", () => {
    const { view } = openAt("models");
    fireEvent.change(view.getByTestId("settings-custom-model"), { target: { value: "qwen-coder" } });
    fireEvent.click(view.getByRole("button", { name: navLabel("skills") }));
    fireEvent.click(view.getByRole("button", { name: navLabel("models") }));
    expect((screen.getByTestId("settings-custom-model") as HTMLInputElement).value).toBe("deepseek-v4-flash");
  });

  it("re-labels itself at once when the language changes", () => {
    const { view } = openAt("general");
    fireEvent.click(within(view.getByTestId("settings-language")).getByText("Deutsch"));
    expect(view.getByRole("heading", { level: 2 }).textContent).toBe("Allgemein");
    expect(within(view.getByRole("navigation")).getByText("Einstellungen")).toBeTruthy();
    expect(localStorage.getItem("veldrane.lang")).toBe("de");
  });
});

describe("general page", () => {
  it("sends the effort, edit gate and system events on every click, also for the value already chosen, without a toast", () => {
    const { view, sent } = openAt("general", { reasoningEffort: "high", editMode: "review" });
    fireEvent.click(within(view.getByTestId("settings-effort")).getByText("high"));
    fireEvent.click(within(view.getByTestId("settings-edit-mode")).getByText("review"));
    fireEvent.click(view.getByText("hidden"));
    expect(sent()).toEqual([
      { tabId: "a", cmd: "settings_save", reasoningEffort: "high" },
      { tabId: "a", cmd: "settings_save", editMode: "review" },
      { tabId: "a", cmd: "settings_save", showSystemEvents: false },
    ]);
    expect(screen.queryByRole("status")).toBeNull();
  });

  it("marks what the agent reports, not what was clicked", () => {
    const { view, reportSettings } = openAt("general", { editMode: "review" });
    const mode = (value: string) => within(view.getByTestId("settings-edit-mode")).getByText(value).getAttribute("aria-pressed");
    fireEvent.click(within(view.getByTestId("settings-edit-mode")).getByText("auto"));
    expect(mode("review")).toBe("true");
    reportSettings({ editMode: "auto" });
    expect([mode("review"), mode("auto")]).toEqual(["false", "true"]);
  });

  it.each([
    ["3.5", [{ budgetUsd: 3.5 }], null],
    ["", [{ budgetUsd: null }], null],
    ["abc", [], "Enter an amount of 0 or more, or leave it empty for no cap."],
    ["-1", [], "Enter an amount of 0 or more, or leave it empty for no cap."],
  ])("a budget of %j sends %j when left", (draft, patches, problem) => {
    const { view, sent } = openAt("general", { budgetUsd: 10 });
    const field = view.getByTestId("settings-budget") as HTMLInputElement;
    expect(field.value).toBe("10");
    fireEvent.change(field, { target: { value: draft } });
    fireEvent.blur(field);
    expect(sent()).toEqual(patches.map((p) => ({ tabId: "a", cmd: "settings_save", ...p })));
    expect(within(view.getByTestId("settings-budget-row")).queryByRole("alert")?.textContent ?? null).toBe(problem);
  });

  it.each([
    ["30", "30", null],
    [" 600 ", "600", null],
    ["0", null, "Enter whole seconds from 1 to 3600."],
    ["3601", null, "Enter whole seconds from 1 to 3600."],
    ["1.5", null, "Enter whole seconds from 1 to 3600."],
  ])("a stall limit of %j is kept on this device as %j when left", (draft, stored, problem) => {
    const { view, sent } = openAt("general");
    const field = view.getByTestId("settings-stall") as HTMLInputElement;
    expect(field.value).toBe("120");
    fireEvent.change(field, { target: { value: draft } });
    fireEvent.blur(field);
    expect(localStorage.getItem("veldrane.stallSeconds")).toBe(stored);
    expect(sent()).toEqual([]);
    expect(within(view.getByTestId("settings-stall-row")).queryByRole("alert")?.textContent ?? null).toBe(problem);
  });

  it("sends the trimmed editor command every time the field is left, and keeps the draft over later reports", () => {
    const { view, sent, reportSettings } = openAt("general", { editor: "code" });
    const field = view.getByTestId("settings-editor") as HTMLInputElement;
    fireEvent.blur(field);
    fireEvent.change(field, { target: { value: "  /usr/bin/recorder --wait " } });
    reportSettings({ editor: "code" });
    expect(field.value).toBe("  /usr/bin/recorder --wait ");
    fireEvent.keyDown(field, { key: "Enter" });
    fireEvent.blur(field);
    expect(sent().map((c) => c.editor)).toEqual(["code", "/usr/bin/recorder --wait"]);
  });

  it("refuses a base URL that is not an http address and sends a good one", () => {
    const { view, sent } = openAt("general");
    const field = view.getByTestId("settings-base-url");
    fireEvent.change(field, { target: { value: "api.example.com" } });
    fireEvent.blur(field);
    expect(view.getByText("Enter an http:// or https:// address.")).toBeTruthy();
    fireEvent.change(field, { target: { value: " https://api.example.com/v1 " } });
    expect(view.queryByText("Enter an http:// or https:// address.")).toBeNull();
    fireEvent.blur(field);
    expect(sent()).toEqual([{ tabId: "a", cmd: "settings_save", baseUrl: "https://api.example.com/v1" }]);
  });

  it("sends a new search engine and shows its credential row", () => {
    const { view, sent, reportSettings } = openAt("general");
    expect((view.getByTestId("settings-search-engine") as HTMLSelectElement).value).toBe("bing");
    expect(view.queryByTestId("settings-search-key")).toBeNull();
    fireEvent.change(view.getByTestId("settings-search-engine"), { target: { value: "searxng" } });
    expect(sent()).toEqual([{ tabId: "a", cmd: "settings_save", webSearchEngine: "searxng" }]);
    reportSettings({ webSearchEngine: "searxng" });
    expect(view.getByTestId("settings-searxng-endpoint")).toBeTruthy();
  });

  it("sends nothing for an unchanged SearXNG endpoint, null for an erased one, and follows new reports", () => {
    const { view, sent, reportSettings } = openAt("general", { webSearchEngine: "searxng", webSearchEndpoint: "http://search.lan" });
    const field = view.getByTestId("settings-searxng-endpoint") as HTMLInputElement;
    fireEvent.blur(field);
    fireEvent.change(field, { target: { value: "search.lan" } });
    fireEvent.blur(field);
    fireEvent.change(field, { target: { value: "" } });
    fireEvent.blur(field);
    expect(sent()).toEqual([{ tabId: "a", cmd: "settings_save", webSearchEndpoint: null }]);
    reportSettings({ webSearchEngine: "searxng", webSearchEndpoint: "http://other.lan" });
    expect(field.value).toBe("http://other.lan");
  });

  it("saves a search key write-only: trimmed, the field emptied, only the reported prefix shown, Clear sends null", () => {
    const { view, sent, reportSettings, dialog } = openAt("general", { webSearchEngine: "brave" });
    const row = within(view.getByTestId("settings-search-key"));
    expect(row.getByText(/\(not set\)/)).toBeTruthy();
    expect(row.queryByText("Clear")).toBeNull();
    const save = row.getByText("Save") as HTMLButtonElement;
    expect(save.disabled).toBe(true);
    const field = row.getByLabelText("Brave API key") as HTMLInputElement;
    fireEvent.input(field, { target: { value: "  BSAsecretkey123456 " } });
    expect(save.disabled).toBe(false);
    fireEvent.click(save);
    expect(sent()).toEqual([{ tabId: "a", cmd: "settings_save", braveApiKey: "BSAsecretkey123456" }]);
    expect(field.value).toBe("");
    reportSettings({ webSearchEngine: "brave", webSearchApiKeys: { brave: "BSAsec" } });
    expect(row.getByText(/Set · BSAsec…/)).toBeTruthy();
    expect(field.placeholder).toBe("BSAsec");
    expect(dialog()!.outerHTML).not.toContain("secretkey");
    fireEvent.click(row.getByText("Clear"));
    expect(sent()[1]).toEqual({ tabId: "a", cmd: "settings_save", braveApiKey: null });
  });

  it("opens the provider's key page in the browser", () => {
    const { view } = openAt("general", { webSearchEngine: "tavily" });
    fireEvent.click(view.getByText("(get key)"));
    expect(host.callsOf("opener.openUrl")).toEqual([{ url: expect.stringMatching(/^https:\/\/.*tavily/) }]);
  });

  it("sends the DeepSeek key exactly as typed and keeps none of it in the page", () => {
    const { view, sent, reportSettings, dialog } = openAt("general");
    expect(view.getByTestId("settings-api-key-hint").textContent).toBe("(not set)");
    const field = within(view.getByTestId("settings-api-key")).getByLabelText("API key") as HTMLInputElement;
    const save = within(view.getByTestId("settings-api-key")).getByText("Save") as HTMLButtonElement;
    expect(save.disabled).toBe(true);
    fireEvent.input(field, { target: { value: " sk-live-0123456789 " } });
    fireEvent.keyDown(field, { key: "Enter" });
    expect(sent()).toEqual([{ tabId: "a", cmd: "setup_save_key", key: " sk-live-0123456789 " }]);
    expect(field.value).toBe("");
    reportSettings({ apiKeyPrefix: "sk-liv" });
    expect(view.getByTestId("settings-api-key-hint").textContent).toBe("Set · sk-liv…");
    expect(dialog()!.outerHTML).not.toContain("0123456789");
  });

  it("applies theme, style, font and custom stack locally at once", () => {
    const { view } = openAt("general");
    fireEvent.click(view.getByRole("button", { name: /^Midnight/ }));
    expect(document.documentElement.dataset.themeStyle).toBe("midnight");
    expect(localStorage.getItem("veldrane.themeStyle")).toBe("midnight");
    fireEvent.click(within(view.getByTestId("settings-theme")).getByText("light"));
    expect([document.documentElement.dataset.theme, document.documentElement.dataset.themeStyle]).toEqual(["light", "sandstone"]);
    fireEvent.click(view.getByRole("button", { name: /^Porcelain/ }));
    expect(view.getByRole("button", { name: /^Porcelain/ }).getAttribute("aria-pressed")).toBe("true");

    expect(view.queryByLabelText("Custom font stack")).toBeNull();
    fireEvent.click(view.getByText("custom"));
    const stack = view.getByLabelText("Custom font stack") as HTMLInputElement;
    fireEvent.change(stack, { target: { value: " Inter, serif " } });
    expect(getAppearance().customFontFamily).toBe(" Inter, serif ");
    fireEvent.blur(stack);
    expect(localStorage.getItem("veldrane.customFontFamily")).toBe("Inter, serif");
    expect(document.documentElement.style.getPropertyValue("--font-sans")).toBe("Inter, serif");
  });
});

describe("QQ channel", () => {
  const qqState = (patch: Record<string, unknown>) => ({
    type: "$qq_settings",
    sandbox: true,
    enabled: false,
    configured: true,
    runtimeState: "disconnected",
    access: "open (unbound)",
    appId: "1234567890",
    ...patch,
  });

  it("before any report reads unconfigured and disconnected; its button opens the card and asks for the status", () => {
    const { view, sent } = openAt("general");
    expect(view.getByTestId("qq-summary").textContent).toBe("Credentials not configured yet");
    expect(view.getByTestId("qq-status").textContent).toBe("Disconnected");
    fireEvent.click(view.getByTestId("qq-status"));
    expect(view.getByTestId("qq-config-card")).toBeTruthy();
    expect(sent()).toEqual([{ tabId: "a", cmd: "qq_status_get" }]);
  });

  it.each([
    ["connected", "Connected", "qq_disconnect"],
    ["connecting", "Connecting", "qq_connect"],
    ["failed", "Failed", "qq_connect"],
    ["disconnected", "Disconnected", "qq_connect"],
  ])("a configured bridge %s reads %s and its button sends %s", (runtimeState, label, cmd) => {
    const { view, sent, emit } = openAt("general");
    emit(qqState({ runtimeState, access: "owner abc, allowlist 3" }));
    expect(view.getByTestId("qq-summary").textContent).toBe("App ID 123456... · Sandbox · Owner abc + allowlist 3");
    expect(view.getByTestId("qq-status").textContent).toBe(label);
    fireEvent.click(view.getByTestId("qq-status"));
    expect(sent()).toEqual([{ tabId: "a", cmd }]);
  });

  it("Back drops unsaved edits; Save and connect sends the save, then the connection, and closes the card", () => {
    const { view, sent, emit, forget } = openAt("general");
    emit(qqState({}));
    fireEvent.click(view.getByText("Configure…"));
    fireEvent.change(view.getByTestId("qq-app-id"), { target: { value: "999" } });
    fireEvent.click(view.getByText("Back"));
    fireEvent.click(view.getByText("Configure…"));
    expect((view.getByTestId("qq-app-id") as HTMLInputElement).value).toBe("1234567890");

    forget();
    fireEvent.change(view.getByTestId("qq-app-id"), { target: { value: "555" } });
    fireEvent.change(view.getByTestId("qq-app-secret"), { target: { value: "S3cretS3cretS3cret" } });
    fireEvent.click(view.getByText("Production"));
    fireEvent.click(view.getByText("Save and connect"));
    expect(sent()).toEqual([
      { tabId: "a", cmd: "qq_config_save", appId: "555", appSecret: "S3cretS3cretS3cret", sandbox: false },
      { tabId: "a", cmd: "qq_connect" },
    ]);
    expect(view.queryByTestId("qq-config-card")).toBeNull();
    expect(screen.getByTestId("settings-dialog").outerHTML).not.toContain("S3cret");
  });

  it("starts the card from a reported secret without writing it into the markup", () => {
    const { view, emit } = openAt("general");
    emit(qqState({ appSecret: "ReportedS3cret0000" }));
    fireEvent.click(view.getByText("Configure…"));
    expect((view.getByTestId("qq-app-secret") as HTMLInputElement).value).toBe("ReportedS3cret0000");
    expect(screen.getByTestId("settings-dialog").outerHTML).not.toContain("ReportedS3cret0000");
  });

  it("keeps its card open across page switches, not across closing the dialog", () => {
    const tab = openAt("general");
    fireEvent.click(tab.view.getByText("Configure…"));
    fireEvent.click(tab.view.getByRole("button", { name: navLabel("billing") }));
    fireEvent.click(tab.view.getByRole("button", { name: navLabel("general") }));
    expect(screen.getByTestId("qq-config-card")).toBeTruthy();
    tab.ctrlComma();
    tab.ctrlComma();
    expect(screen.queryByTestId("qq-config-card")).toBeNull();
  });
});

describe("models page", () => {
  it("marks the current model, sends a known one on click and a custom one on Save", () => {
    const { view, sent } = openAt("models");
    expect(view.getByText("Default model · currently deepseek-v4-flash")).toBeTruthy();
    const card = (id: string) => view.getByRole("button", { name: id });
    expect(card("deepseek-v4-flash").getAttribute("aria-pressed")).toBe("true");
    fireEvent.click(card("deepseek-v4-pro"));
    const field = view.getByTestId("settings-custom-model");
    const save = view.getByRole("button", { name: "Save" }) as HTMLButtonElement;
    expect(save.disabled).toBe(true);
    fireEvent.change(field, { target: { value: " qwen2.5-coder " } });
    fireEvent.click(save);
    expect(sent().map((c) => c.model)).toEqual(["deepseek-v4-pro", "qwen2.5-coder"]);
    expect(view.queryByTestId("settings-custom-model-note")).toBeNull();
  });

  it("refuses an id with blanks beside the field", () => {
    const { view, sent } = openAt("models");
    fireEvent.change(view.getByTestId("settings-custom-model"), { target: { value: "deep seek" } });
    fireEvent.keyDown(view.getByTestId("settings-custom-model"), { key: "Enter" });
    expect(view.getByRole("alert").textContent).toBe("A model id is one word, without spaces.");
    expect(sent()).toEqual([]);
  });

  it("notes a custom model and follows a new one into the draft", () => {
    const { view, reportSettings } = openAt("models", { model: "qwen2.5-coder" });
    expect(view.getByTestId("settings-custom-model-note").textContent).toBe("Currently running on a custom id: qwen2.5-coder");
    reportSettings({ model: "deepseek-v4-pro" });
    expect((view.getByTestId("settings-custom-model") as HTMLInputElement).value).toBe("deepseek-v4-pro");
    expect(view.queryByTestId("settings-custom-model-note")).toBeNull();
  });
});

describe("MCP page", () => {
  it("lists the servers with status and parse errors, removes by raw spec, and adds a trimmed one", () => {
    const { view, sent, emit } = openAt("mcp");
    expect(view.getByText("No MCP servers configured yet. Enter a spec below to add one.")).toBeTruthy();
    expect(view.getByText(/Current desktop session not bridged/)).toBeTruthy();
    emit({
      type: "$mcp_specs",
      bridged: true,
      specs: [
        { raw: "files=npx server", name: "files", summary: "npx server", transport: "stdio", status: "connected", toolCount: 4 },
        { raw: "oops", summary: "oops", transport: "unknown", parseError: "expected name=" },
      ],
    });
    expect(view.getByText("Configured · 2")).toBeTruthy();
    expect(view.getByText("· Bridged")).toBeTruthy();
    const cards = view.getAllByTestId("mcp-server");
    expect(cards.map((c) => within(c).getByTestId("mcp-status").textContent)).toEqual(["ready · 4 tools", "configured"]);
    expect(within(cards[1]).getByText("(anonymous)")).toBeTruthy();
    expect(within(cards[1]).getByTestId("mcp-parse-error").textContent).toBe("Parse failed: expected name=");
    fireEvent.click(within(cards[1]).getByText("Remove"));

    const field = view.getByTestId("mcp-spec") as HTMLInputElement;
    fireEvent.change(field, { target: { value: "   " } });
    fireEvent.keyDown(field, { key: "Enter" });
    fireEvent.change(field, { target: { value: "npx server" } });
    fireEvent.click(view.getByText("Add"));
    expect(view.getByRole("alert").textContent).toBe("Write it as name=command args or name=https://host/sse.");
    fireEvent.change(field, { target: { value: " git=uvx mcp-server-git " } });
    fireEvent.keyDown(field, { key: "Enter" });
    expect(field.value).toBe("");
    expect(sent()).toEqual([
      { tabId: "a", cmd: "mcp_specs_remove", spec: "oops" },
      { tabId: "a", cmd: "mcp_specs_add", spec: "git=uvx mcp-server-git" },
    ]);
    expect(view.getByText("name=command args").tagName).toBe("CODE");
  });
});

describe("skills page", () => {
  const skills = [
    { name: "review", description: "Review a change", scope: "project", runAs: "subagent", model: "deepseek-v4-pro", path: "/w/a/.veldrane/skills/review/SKILL.md" },
    { name: "docs", description: "", scope: "global", runAs: "subagent", path: "/home/u/.veldrane/skills/docs/SKILL.md" },
    { name: "fmt", description: "Format", scope: "builtin", runAs: "inline", path: "builtin:fmt" },
  ];

  it("shows each skill and sends the whole subagent map with one entry changed", () => {
    const { view, sent, emit } = openAt("skills", { subagentModels: { review: "pro" } });
    expect(view.getByText(/No skills available/)).toBeTruthy();
    emit({ type: "$skills", items: skills });
    expect(view.getByText("Loaded · 3 · invoke via / commands")).toBeTruthy();
    const cards = view.getAllByTestId("skill");
    expect(within(cards[0]).getByText("Project · subagent · deepseek-v4-pro")).toBeTruthy();
    expect(within(cards[2]).queryByRole("combobox")).toBeNull();
    const docs = within(cards[1]).getByRole("combobox") as HTMLSelectElement;
    expect(docs.value).toBe("flash");
    fireEvent.change(docs, { target: { value: "pro" } });
    expect(sent()).toEqual([{ tabId: "a", cmd: "settings_save", subagentModels: { review: "pro", docs: "pro" } }]);
  });
});

describe("memory, rules, billing and shortcuts pages", () => {
  it("browses memory entries by path", () => {
    const { view, sent, emit } = openAt("memory");
    expect(view.getByText(/relies on built-in CLAUDE.md/)).toBeTruthy();
    emit({
      type: "$memory",
      entries: [
        { path: "/m/a.md", name: "a", description: "", scope: "project", kind: "project_fact_note" },
        { path: "/m/b.md", name: "b", description: "Style rules", scope: "global", kind: "user" },
      ],
    });
    const entries = view.getAllByTestId("memory-entry");
    expect(entries.map((e) => e.textContent)).toEqual(["project fact_notea/m/a.md", "userStyle rules/m/b.md"]);
    fireEvent.click(entries[1]);
    expect(sent()).toEqual([{ tabId: "a", cmd: "memory_read", path: "/m/b.md" }]);
    emit({ type: "$memory_detail", detail: { path: "/m/b.md", body: "Use tabs." } });
    expect(view.getByTestId("memory-body").textContent).toBe("Use tabs.");
    expect(entries[1].getAttribute("aria-pressed")).toBe("true");
  });

  it("sets the application mode from the rules page", () => {
    const { view, sent } = openAt("rules");
    fireEvent.click(view.getByText("yolo"));
    expect(sent()).toEqual([{ tabId: "a", cmd: "settings_save", editMode: "yolo" }]);
    expect(view.getByText(/click "Always allow" to add a command prefix/)).toBeTruthy();
  });

  it("shows balance, cost and cache figures", () => {
    const { view, emit } = openAt("billing");
    expect(view.getByTestId("billing-balance").textContent).toContain("—");
    emit({ type: "$balance", currency: "USD", total: 3.5, isAvailable: false });
    emit({ type: "model.turn.started", turn: 1, model: "m" });
    emit({ type: "model.final", turn: 1, costUsd: 0.01, usage: { prompt_tokens: 2000, prompt_cache_hit_tokens: 1500, prompt_cache_miss_tokens: 500 } });
    expect(view.getByTestId("billing-balance").textContent).toBe("Wallet balance$ 3.50Insufficient");
    expect(view.getByTestId("billing-cost").textContent).toContain("¥ 0.0720");
    expect(view.getByTestId("billing-cache").textContent).toContain("75%");
  });

  it("lists the shortcuts with their keys", () => {
    const { view } = openAt("shortcuts");
    const rows = [...view.getByTestId("settings-shortcuts").children].map((row) => row.textContent);
    expect(rows).toEqual([
      "New chatCtrlN",
      "New tabCtrlT",
      "Close tabCtrlW",
      "Command paletteCtrlK",
      "Focus composerCtrlL",
      "Find in conversationCtrlF",
      "Switch tabCtrlTab",
      "Abort streamingEsc",
      "SettingsCtrl,",
    ]);
  });
});
