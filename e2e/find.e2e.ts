// Finding text in a long conversation in the real window: a saved session of
// thousands of messages opens drawn a window at a time, the find bar (Ctrl+F)
// reaches a match in a turn that was not drawn, scrolls to it and marks it,
// and Escape closes the bar before it could stop a running turn. While the
// thread is windowed, the jump bar still brings a far turn in and a sent
// message is still followed to the end.
import { By, Key } from "selenium-webdriver";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { SessionStore, type SessionEntry } from "../agent-sim/src/session-store.ts";
import { longConversation } from "../bench/saved-sessions.data.ts";
import { inPage, screenshot, waitFor, type App } from "./support";
import { blurAll, press } from "./keys";
import { count, launchOnWorkspace, send, VISIBLE_TAB } from "./thread-driver";

const MESSAGES = 3000;
const SESSION = "desktop-find-long";
// In the question of step 7, far above the end of the conversation.
const NEEDLE_STEP = 7;
const NEEDLE = "zebra crossing";

let app: App;

beforeAll(async () => {
  // A slow stand-in, so that a turn is still running when Escape is pressed.
  ({ app } = await launchOnWorkspace({ VELDRANE_SIM_FAST: "0", VELDRANE_SIM_TOKEN_PAUSE_MS: "150" }, (home, workspace) => {
    const entries = longConversation(MESSAGES).map((m): SessionEntry => {
      if (m.kind !== "user") return m;
      return { kind: "user", text: m.text.includes(`(step ${NEEDLE_STEP})`) ? `${m.text}: mind the ${NEEDLE}` : m.text };
    });
    new SessionStore(home.sim).createWith(workspace, SESSION, [
      { kind: "meta", version: 1, workspace, createdAt: "2025-01-31T09:45:00.000Z", title: "A long one" },
      ...entries,
    ]);
  }));
  await app.driver.manage().setTimeouts({ script: 120_000 });
  await waitFor(async () => (await count(app, `[data-session="${SESSION}"]`)) === 1, { what: "the saved session in the sidebar" });
  await inPage(app.driver, `(tab, name) => document.querySelector(tab + ' [data-session="' + name + '"] .session-open').click()`, VISIBLE_TAB, SESSION);
  await waitFor(async () => (await count(app, '[data-testid="thread-window"] [data-testid="message"]')) > 0, {
    timeoutMs: 60_000,
    what: "the long session drawn a window at a time",
  });
});

afterAll(async () => {
  await app?.close();
});

interface Seen {
  mounted: number;
  /** The turn's top relative to the scroller's view, or null when it is not drawn. */
  turnTop: number | null;
  viewHeight: number;
  atBottom: boolean;
}

function seen(turn: number): Promise<Seen> {
  return inPage<Seen>(
    app.driver,
    `(tab, turn) => {
       const scroller = document.querySelector(tab + ' [data-testid="thread-scroller"]');
       const el = document.querySelector(tab + ' [data-turn="' + turn + '"]');
       return {
         mounted: document.querySelectorAll(tab + ' [data-testid="message"]').length,
         turnTop: el ? el.getBoundingClientRect().top - scroller.getBoundingClientRect().top : null,
         viewHeight: scroller.clientHeight,
         atBottom: scroller.scrollTop + scroller.clientHeight >= scroller.scrollHeight - 80,
       };
     }`,
    VISIBLE_TAB,
    turn,
  );
}

const inView = (s: Seen) => s.turnTop !== null && s.turnTop >= -40 && s.turnTop < s.viewHeight;

describe("find in a long conversation", () => {
  it("reaches a match in a turn that was not drawn, marks it, and closes on Escape", async () => {
    const drawnNeedle = () =>
      inPage<boolean>(app.driver, `(tab, needle) => Array.from(document.querySelectorAll(tab + " .user-text"), (el) => el.textContent).some((t) => t.includes(needle))`, VISIBLE_TAB, NEEDLE);
    expect(await drawnNeedle()).toBe(false);
    expect((await seen(1)).mounted).toBeLessThan(MESSAGES / 10);

    await blurAll(app);
    await press(app, "ctrl+f");
    const field = await app.driver.findElement(By.css(`${VISIBLE_TAB} [data-testid="find-bar"] input`));
    await waitFor(async () => (await app.driver.executeScript<boolean>("return document.activeElement === arguments[0]", field)) === true, {
      what: "the find field to take the focus",
    });
    await field.sendKeys("ZEBRA");
    const countText = () => app.driver.findElement(By.css(`${VISIBLE_TAB} [data-testid="find-count"]`)).getText();
    await waitFor(async () => (await countText()) === "1 of 1", { what: "one match counted over the whole conversation" });
    // The marked text, and where it stands in the view.
    const mark = () =>
      inPage<{ text: string; top: number; bottom: number; view: number } | null>(
        app.driver,
        `(tab) => {
           const scroller = document.querySelector(tab + ' [data-testid="thread-scroller"]');
           const view = scroller.getBoundingClientRect();
           let text = "", rect = null;
           if (globalThis.CSS && CSS.highlights) {
             const h = CSS.highlights.get("find-match");
             const range = h && Array.from(h)[0];
             if (!range) return null;
             text = range.toString();
             rect = range.getBoundingClientRect();
           } else {
             const box = document.querySelector(tab + " .find-mark");
             if (!box) return null;
             text = "(marked)";
             rect = box.getBoundingClientRect();
           }
           return { text, top: rect.top - view.top, bottom: rect.bottom - view.top, view: view.height };
         }`,
        VISIBLE_TAB,
      );
    await waitFor(
      async () => {
        const m = await mark();
        return m !== null && m.top >= 0 && m.bottom <= m.view;
      },
      { timeoutMs: 20_000, what: "the match marked and in view" },
    ).catch(async (e) => {
      throw new Error(`${e.message}: ${JSON.stringify({ mark: await mark() })}`);
    });
    expect((await mark())?.text.toLowerCase()).toMatch(/^(zebra|\(marked\))$/);
    expect(await drawnNeedle()).toBe(true);
    await screenshot(app.driver, "find-long-conversation");

    // Enter steps on and wraps around to the one match.
    await field.sendKeys(Key.ENTER);
    expect(await countText()).toBe("1 of 1");

    await field.sendKeys(Key.ESCAPE);
    await waitFor(async () => (await count(app, '[data-testid="find-bar"]')) === 0, { what: "Escape to close the find bar" });
  });

  it("keeps the jump bar and the following of a sent message while windowed", async () => {
    // The jump bar's first dash: turn 1, far above.
    await inPage(app.driver, `(tab) => document.querySelector(tab + ' [data-testid="jump-bar"]').firstElementChild.scrollTop = 0`, VISIBLE_TAB);
    await waitFor(
      async () =>
        (await inPage<string>(app.driver, `(tab) => document.querySelector(tab + ' [data-testid="jump-bar"] button')?.getAttribute("aria-label") ?? ""`, VISIBLE_TAB)).endsWith("(step 1)"),
      { what: "the jump bar's first dash drawn" },
    );
    await inPage(app.driver, `(tab) => document.querySelector(tab + ' [data-testid="jump-bar"] button').click()`, VISIBLE_TAB);
    await waitFor(async () => inView(await seen(1)), { timeoutMs: 20_000, what: "turn 1 drawn and in view" });

    // A message sent from far up: the view goes to the end and follows the answer there.
    await send(app, "long");
    await waitFor(async () => (await count(app, '[data-testid="running-pill"]')) === 1, { what: "the turn to run" });
    await waitFor(async () => (await seen(1)).atBottom, {
      timeoutMs: 20_000,
      what: "the view at the end",
    }).catch(async (e) => {
      throw new Error(`${e.message}: ${JSON.stringify(await inPage(app.driver, `(tab) => { const s = document.querySelector(tab + ' [data-testid="thread-scroller"]'); return { top: s.scrollTop, height: s.scrollHeight, client: s.clientHeight }; }`, VISIBLE_TAB))}`);
    });

    // Escape with the find bar open closes the bar; the turn goes on.
    expect(await count(app, '[data-testid="running-pill"]')).toBe(1);
    await blurAll(app);
    await press(app, "ctrl+f");
    await waitFor(async () => (await count(app, '[data-testid="find-bar"]')) === 1, { what: "the find bar" });
    await blurAll(app);
    await press(app, "Escape");
    await waitFor(async () => (await count(app, '[data-testid="find-bar"]')) === 0, { what: "Escape to close the find bar" });
    expect(await count(app, '[data-testid="running-pill"]')).toBe(1);
  });
});
