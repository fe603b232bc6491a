import { act, fireEvent, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { setLang } from "../../../i18n";
import { mountComposer, type MountedComposer } from "../../../test-support/composer-harness";

beforeAll(() => setLang("en"));
beforeEach(() => {
  vi.spyOn(console, "error").mockImplementation(() => {});
  // Rows are scrolled into view on the next frame; happy-dom has no layout to scroll.
  Element.prototype.scrollIntoView ??= () => {};
});
afterEach(() => vi.restoreAllMocks());

const slashPopup = () => screen.queryByTestId("composer-popup-slash");
const atPopup = () => screen.queryByTestId("composer-popup-at");
const rowTexts = (testId: string) => screen.queryAllByTestId(testId).map((r) => r.textContent ?? "");
const activeRow = (testId: string) =>
  screen.getAllByTestId(testId).find((r) => r.getAttribute("aria-selected") === "true")?.textContent ?? "";
const chipLabels = () => Array.from(document.querySelectorAll(".composer-chip__label")).map((c) => c.textContent);

describe("the slash popup", () => {
  it("opens on a trailing slash word, filters by name and closes when the word ends", async () => {
    const user = userEvent.setup();
    const m = mountComposer();
    await user.type(m.input(), "/");
    expect(rowTexts("slash-row")[0]).toContain("/help");
    expect(rowTexts("slash-row").at(-1)).toContain("/review-pr");
    await user.type(m.input(), "EFF");
    expect(rowTexts("slash-row").map((t) => t.split(" ")[0])).toEqual(["/effort", "/effort", "/effort", "/effort"]);
    await user.type(m.input(), " ");
    expect(slashPopup()).toBeNull();
  });

  it("arrows wrap around, Escape closes, and Enter picks: /effort max applies at once with its chip", async () => {
    const user = userEvent.setup();
    const m = mountComposer();
    await user.type(m.input(), "please /effort");
    expect(activeRow("slash-row")).toContain("/effort low");
    await user.keyboard("{ArrowUp}");
    expect(activeRow("slash-row")).toContain("/effort max");
    await user.keyboard("{ArrowDown}");
    expect(activeRow("slash-row")).toContain("/effort low");
    await user.keyboard("{ArrowUp}{Enter}");
    expect(m.input().value).toBe("please");
    expect(slashPopup()).toBeNull();
    expect(chipLabels()).toEqual(["effort max"]);
    expect(m.sentOf("settings_save")).toEqual([{ tabId: "t1", cmd: "settings_save", reasoningEffort: "max" }]);
    expect(m.sentOf("user_input")).toEqual([]);
    expect(m.rt().toast.current()?.text).toBe("Effort → max");
    expect(document.activeElement).toBe(m.input());

    await user.type(m.input(), " /cle");
    await user.keyboard("{Escape}");
    expect(slashPopup()).toBeNull();
    expect(m.input().value).toBe("please /cle");
  });

  it("a slash word matching nothing (a path like /usr/bin) needs two Enters to send", async () => {
    const user = userEvent.setup();
    const m = mountComposer();
    await user.type(m.input(), "ls /usr/bin");
    expect(slashPopup()?.textContent).toContain("No matches");
    await user.keyboard("{Enter}");
    expect(slashPopup()).toBeNull();
    expect(m.input().value).toBe("ls /usr/bin\n");
    expect(m.sentOf("user_input")).toEqual([]);
    await user.keyboard("{Enter}");
    expect(m.sentOf("user_input").map((c) => c.text)).toEqual(["ls /usr/bin"]);
  });

  it("picking /help leaves the draft as / and reopens the list with every command", async () => {
    const user = userEvent.setup();
    const m = mountComposer();
    for (const typed of ["/hel", "/"]) {
      act(() => m.rt().ops.setDraft(""));
      await user.type(m.input(), typed);
      if (typed === "/") await user.keyboard("{ArrowUp}{ArrowDown}"); // highlight back on /help
      await user.keyboard("{Enter}");
      expect(m.input().value).toBe("/");
      expect(rowTexts("slash-row")).toHaveLength(m.rt().state.skills.length + 29);
      await user.keyboard("{Escape}");
    }
  });

  it("a skill is only inserted: picking leaves /name and a space, sending runs it with its arguments", async () => {
    const user = userEvent.setup();
    const m = mountComposer();
    await user.type(m.input(), "/review-");
    await user.keyboard("{Enter}");
    expect(m.input().value).toBe("/review-pr ");
    expect(chipLabels()).toEqual(["review-pr"]);
    expect(m.sent()).toEqual([]);
    await user.type(m.input(), "42{Enter}");
    expect(m.sentOf("skill_run")).toEqual([{ tabId: "t1", cmd: "skill_run", name: "review-pr", args: "42" }]);
  });

  it("the foot button opens the list, and clicking a row picks it", async () => {
    const user = userEvent.setup();
    const m = mountComposer();
    await user.click(screen.getByTestId("composer-open-slash"));
    expect(rowTexts("slash-row")[0]).toContain("/help");
    const compact = screen.getAllByTestId("slash-row").find((r) => r.textContent?.startsWith("/compact"))!;
    await user.hover(compact);
    expect(compact.getAttribute("aria-selected")).toBe("true");
    await user.click(compact);
    expect(m.sentOf("compact_history")).toHaveLength(1);
    expect(slashPopup()).toBeNull();
  });

  it("a mouse press inside the popup keeps the focus in the text area", async () => {
    const user = userEvent.setup();
    const m = mountComposer();
    await user.type(m.input(), "/");
    expect(fireEvent.mouseDown(slashPopup()!)).toBe(false);
  });
});

describe("the @ popup", () => {
  const lastQuery = (m: MountedComposer) => m.sentOf("mention_query").at(-1) as { query: string; nonce: number };

  it("asks for the token's query with a fresh nonce and ignores late answers to older queries", async () => {
    const user = userEvent.setup();
    const m = mountComposer();
    await user.type(m.input(), "see @sr");
    const old = lastQuery(m);
    await user.type(m.input(), "c");
    const current = lastQuery(m);
    expect(current.query).toBe("src");
    expect(current.nonce).toBeGreaterThan(old.nonce);
    expect(m.sentOf("mention_query").map((c) => c.query)).toEqual(["", "s", "sr", "src"]);

    m.emit({ type: "$mention_results", nonce: current.nonce, query: "src", results: ["src/", "src/main.ts"] });
    // A slow answer for "sr" arrives after the one for "src".
    m.emit({ type: "$mention_results", nonce: old.nonce, query: "sr", results: ["stale.ts"] });
    expect(rowTexts("mention-row")).toEqual([]);
    expect(atPopup()?.textContent).toContain("No matches");
    m.emit({ type: "$mention_results", nonce: current.nonce, query: "src", results: ["src/", "src/main.ts"] });
    expect(rowTexts("mention-row")).toEqual(["src/src/", "src/main.tssrc/main.ts"]);
  });

  it("shows the parent entry for a query inside a folder; a space closes the popup", async () => {
    const user = userEvent.setup();
    const m = mountComposer();
    await user.type(m.input(), "@src/ui/co");
    const { nonce } = lastQuery(m);
    m.emit({ type: "$mention_results", nonce, query: "src/ui/co", results: ["src/ui/composer.tsx"] });
    const rows = screen.getAllByTestId("mention-row");
    expect(rows[0].textContent).toBe("..↑ src/");
    expect(rows[1].textContent).toContain("src/ui/composer.tsx");
    await user.type(m.input(), " ");
    expect(atPopup()).toBeNull();
  });

  it("Tab on a folder lists its children; Enter on it inserts the mention and closes", async () => {
    const user = userEvent.setup();
    const m = mountComposer();
    await user.type(m.input(), "look @s");
    m.emit({ type: "$mention_results", nonce: lastQuery(m).nonce, query: "s", results: ["src/", "setup.sh"] });
    await user.keyboard("{Tab}");
    expect(m.input().value).toBe("look @src/");
    const requery = lastQuery(m);
    expect(requery.query).toBe("src/");
    expect(rowTexts("mention-row")).toEqual(["..↑ workspace root"]); // the old answer is not shown
    m.emit({ type: "$mention_results", nonce: requery.nonce, query: "src/", results: ["src/ui/", "src/main.ts"] });
    await user.keyboard("{ArrowDown}{Enter}");
    expect(m.input().value).toBe("look @src/ui/ ");
    expect(atPopup()).toBeNull();
    expect(chipLabels()).toEqual(["src/ui/"]);
    expect(m.sentOf("mention_picked")).toEqual([{ tabId: "t1", cmd: "mention_picked", path: "src/ui/" }]);
  });

  it("Tab on a file row is left alone", async () => {
    const user = userEvent.setup();
    const m = mountComposer();
    await user.type(m.input(), "@set");
    m.emit({ type: "$mention_results", nonce: lastQuery(m).nonce, query: "set", results: ["setup.sh"] });
    expect(fireEvent.keyDown(m.input(), { key: "Tab" })).toBe(true);
    expect(m.input().value).toBe("@set");
  });

  it("the parent entry goes one folder up without inserting anything", async () => {
    const user = userEvent.setup();
    const m = mountComposer();
    await user.type(m.input(), "x @src/ui/co");
    await user.keyboard("{Enter}"); // the parent entry is the first row
    expect(m.input().value).toBe("x @src/");
    expect(lastQuery(m).query).toBe("src/");
    expect(atPopup()).not.toBeNull();
    expect(m.sentOf("mention_picked")).toEqual([]);
    expect(chipLabels()).toEqual([]);
    expect(document.activeElement).toBe(m.input());
  });

  it("pointing at a row asks for its preview with the popup's nonce", async () => {
    const user = userEvent.setup();
    const m = mountComposer();
    await user.click(screen.getByTestId("composer-open-mention"));
    const { nonce, query } = lastQuery(m);
    expect(query).toBe("");
    m.emit({ type: "$mention_results", nonce, query: "", results: ["README.md", "src/"] });
    await user.hover(screen.getAllByTestId("mention-row")[1]);
    expect(m.sentOf("mention_preview")).toEqual([{ tabId: "t1", cmd: "mention_preview", path: "src/", nonce }]);
    await user.click(within(atPopup()!).getByLabelText("close"));
    expect(atPopup()).toBeNull();
  });

  it("switching between the popups puts the highlight back on the first row", async () => {
    const user = userEvent.setup();
    const m = mountComposer();
    await user.type(m.input(), "/");
    await user.keyboard("{ArrowDown}{ArrowDown}");
    expect(activeRow("slash-row")).toContain("/clear");
    await user.type(m.input(), " @");
    m.emit({ type: "$mention_results", nonce: lastQuery(m).nonce, query: "", results: ["a", "b", "c"] });
    expect(activeRow("mention-row")).toBe("aa");
  });

  it("a list that gets shorter pulls the highlight back to its last row", async () => {
    const user = userEvent.setup();
    const m = mountComposer();
    await user.type(m.input(), "@");
    m.emit({ type: "$mention_results", nonce: lastQuery(m).nonce, query: "", results: ["a", "b", "c", "d"] });
    await user.keyboard("{ArrowUp}");
    expect(activeRow("mention-row")).toBe("dd");
    m.emit({ type: "$mention_results", nonce: lastQuery(m).nonce, query: "", results: ["a", "b"] });
    expect(activeRow("mention-row")).toBe("bb");
  });
});
