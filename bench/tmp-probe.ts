import { SessionStore, type SessionEntry } from "../agent-sim/src/session-store.ts";
import { longConversation } from "./saved-sessions.data.ts";
import { inPage, waitFor } from "../e2e/support";
import { blurAll, press } from "../e2e/keys";
import { By } from "selenium-webdriver";
import { count, launchOnWorkspace, VISIBLE_TAB } from "../e2e/thread-driver";
const SESSION = "desktop-find-long";
const { app } = await launchOnWorkspace({}, (home, workspace) => {
  const entries = longConversation(3000).map((m): SessionEntry => (m.kind !== "user" ? m : { kind: "user", text: m.text.includes("(step 7)") ? `${m.text}: mind the zebra crossing` : m.text }));
  new SessionStore(home.sim).createWith(workspace, SESSION, [{ kind: "meta", version: 1, workspace, createdAt: "2025-01-31T09:45:00.000Z", title: "A long one" }, ...entries]);
});
try {
  await app.driver.manage().setTimeouts({ script: 120_000 });
  await waitFor(async () => (await count(app, `[data-session="${SESSION}"]`)) === 1, { what: "session" });
  await inPage(app.driver, `(tab, name) => document.querySelector(tab + ' [data-session="' + name + '"] .session-open').click()`, VISIBLE_TAB, SESSION);
  await waitFor(async () => (await count(app, '[data-testid="thread-window"] [data-testid="message"]')) > 0, { timeoutMs: 60_000 });
  await new Promise((r) => setTimeout(r, 3000));
  await blurAll(app);
  await press(app, "ctrl+f");
  const field = await app.driver.findElement(By.css(`${VISIBLE_TAB} [data-testid="find-bar"] input`));
  await field.sendKeys("ZEBRA");
  for (let i = 0; i < 10; i++) {
    await new Promise((r) => setTimeout(r, 1000));
    console.log(await app.driver.executeScript(`const tab = arguments[0]; const s = document.querySelector(tab + ' [data-testid="thread-scroller"]'); const turns = [...document.querySelectorAll(tab + ' [data-turn]')].map(e => e.dataset.turn); const w = document.querySelector(tab + ' [data-testid="thread-window"]');
      return JSON.stringify({ count: document.querySelector(tab + ' [data-testid="find-count"]').textContent, top: s.scrollTop, h: s.scrollHeight, c: s.clientHeight, turns: turns.slice(0,3).concat(['..'], turns.slice(-2)), pad: w.style.paddingTop, hl: globalThis.CSS && CSS.highlights ? CSS.highlights.size : 'none' })`, VISIBLE_TAB));
  }
} finally {
  await app.close();
}
