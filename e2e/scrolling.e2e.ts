// Following a streaming answer in the real window: a drag of the thread's
// scrollbar up, or a wheel turned up, stops it and offers the jump button; the
// jump button, or a wheel turned back down to the end, brings the view back to
// the newest text, which it then follows again. A long answer is drawn a
// window of pages at a time while it streams, and the view keeps following;
// a view left before that keeps its text in place when it happens. An earlier
// long answer the view has left draws none of its pages.
import { By, Key, Origin, type WebElement } from "selenium-webdriver";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { longRichAnswer } from "../agent-sim/src/replies.ts";
import { SessionStore } from "../agent-sim/src/session-store.ts";
import { inPage, screenshot, waitFor, type App } from "./support";
import { composer, count, launchOnWorkspace, newChat, send, VISIBLE_TAB } from "./thread-driver";

let app: App;

beforeAll(async () => {
  // A slow stand-in, so that the long answer (~50 s) is still streaming while the test acts, however slow
  // the machine: the end of a turn brings the newest text into view by itself.
  ({ app } = await launchOnWorkspace({ VELDRANE_SIM_FAST: "0", VELDRANE_SIM_TOKEN_PAUSE_MS: "150" }, (home, workspace) => {
    const answer = longRichAnswer(80_000);
    new SessionStore(home.sim).createWith(workspace, TWO_ANSWERS, [
      { kind: "meta", version: 1, workspace, createdAt: "2025-02-03T10:00:00.000Z", title: "Two long answers" },
      { kind: "user", text: "the first long one" },
      { kind: "assistant", turn: 1, segments: [{ kind: "text", text: answer }] },
      { kind: "user", text: "the second long one" },
      { kind: "assistant", turn: 2, segments: [{ kind: "text", text: answer }] },
    ]);
  }));
});

afterAll(async () => {
  await app?.close();
});

const JUMP = 'button[aria-label="Jump to bottom"]';
/** The streaming answer, once it is drawn a window of pages at a time. */
const WINDOWED_ANSWER = ".assistant-text .md[data-windowed]";
const TWO_ANSWERS = "desktop-two-long-answers";

interface Geometry {
  top: number;
  height: number;
  client: number;
}

function geometry(scroller: WebElement): Promise<Geometry> {
  return app.driver.executeScript<Geometry>(
    "const s = arguments[0]; return { top: s.scrollTop, height: s.scrollHeight, client: s.clientHeight };",
    scroller,
  );
}

const atBottom = (g: Geometry) => g.top + g.client >= g.height - 80;

async function stopRunningTurn(): Promise<void> {
  if ((await count(app, '[data-testid="running-pill"]')) > 0) {
    await (await app.driver.findElement(By.css(`${VISIBLE_TAB} .main-head-stop`))).click();
    await waitFor(async () => (await count(app, '[data-testid="running-pill"]')) === 0, { what: "the turn to stop" });
    // Stopping gives the interrupted request back to the empty composer: it is not sent again.
    const input = await composer(app);
    await input.sendKeys(Key.chord(Key.CONTROL, "a"), Key.BACK_SPACE);
    await waitFor(async () => (await input.getAttribute("value")) === "", { what: "the given-back request to be cleared" });
  }
}

/** Starts the long answer in a fresh conversation; the thread's scroller once the answer outgrows it. */
async function streamLongAnswer(): Promise<WebElement> {
  await stopRunningTurn();
  if ((await count(app, '[data-testid="message"]')) > 0) await newChat(app);
  await send(app, "long");
  const scroller = await app.driver.findElement(By.css(`${VISIBLE_TAB} [data-testid="thread-scroller"]`));
  await waitFor(async () => (await geometry(scroller)).height > 3 * (await geometry(scroller)).client, {
    what: "the answer to outgrow the view",
  });
  // Following from the start: the view moves along with the growing answer.
  await following(scroller);
  // Long enough to be drawn a window of pages at a time: the gestures below act on the answer as it stays.
  await waitFor(async () => (await count(app, WINDOWED_ANSWER)) === 1, {
    timeoutMs: 20_000,
    what: "the streaming answer to be drawn a window at a time",
  });
  expect(await count(app, '[data-testid="running-pill"]')).toBe(1);
  return scroller;
}

/** Waits until the view has kept reaching the newest text while the answer grew. */
async function following(scroller: WebElement): Promise<void> {
  const before = await geometry(scroller);
  await waitFor(
    async () => {
      const g = await geometry(scroller);
      return g.height > before.height + 2_000 && g.top > before.top;
    },
    { timeoutMs: 15_000, what: "the view to follow the growing answer" },
  );
}

interface TopOfView {
  /** The opening of a text block at the view's top. */
  text: string;
  /** How far below the view's top that block begins. */
  offset: number;
}

/**
 * The text block at the top of the view: the first block found at a point
 * 20, 40, ... px below the view's top.
 */
function topOfView(scroller: WebElement): Promise<TopOfView | null> {
  return app.driver.executeScript<TopOfView | null>(
    `const s = arguments[0];
     const view = s.getBoundingClientRect();
     for (let y = 20; y < view.height; y += 20) {
       const hit = document.elementFromPoint(view.left + view.width / 2, view.top + y);
       const block = hit && s.contains(hit) ? hit.closest(arguments[1]) : null;
       if (block) return { text: block.textContent.slice(0, 80), offset: block.getBoundingClientRect().top - view.top };
     }
     return null;`,
    scroller,
    BLOCKS,
  );
}

/**
 * Where the block that was at the top of the view stands now, from the view's
 * top (the nearest of the blocks with its text); null when none is drawn.
 * Blocks are drawn anew as pages close or the window of pages moves, so a
 * block is known by its text.
 */
function whereNow(scroller: WebElement, was: TopOfView): Promise<number | null> {
  return app.driver.executeScript<number | null>(
    `const [s, blocks, was] = arguments;
     const top = s.getBoundingClientRect().top;
     let best = null;
     for (const block of s.querySelectorAll(blocks)) {
       if (block.textContent.slice(0, 80) !== was.text) continue;
       const offset = block.getBoundingClientRect().top - top;
       if (best === null || Math.abs(offset - was.offset) < Math.abs(best - was.offset)) best = offset;
     }
     return best;`,
    scroller,
    BLOCKS,
    was,
  );
}

const BLOCKS = "p, li, h1, h2, h3, h4, pre, table";

/**
 * Watches the view for a move upwards: growth followed only ever moves it down,
 * so such a move is a gesture's own. (The gesture's event comes first: on a busy
 * machine the scrolling it asks for may begin frames later.)
 */
function watchForMoveUp(scroller: WebElement): Promise<void> {
  return app.driver.executeScript(
    `const s = arguments[0];
     let last = s.scrollTop;
     window.__movedUp = false;
     // One watch at a time: the previous gesture's goes.
     if (window.__moveUpWatch) window.__moveUpWatch.target.removeEventListener("scroll", window.__moveUpWatch.listener);
     const listener = () => { if (s.scrollTop < last) window.__movedUp = true; last = s.scrollTop; };
     window.__moveUpWatch = { target: s, listener };
     s.addEventListener("scroll", listener, { passive: true });`,
    scroller,
  );
}

/** Waits until the view has moved up (see watchForMoveUp) and its smooth scroll is over. */
async function cameToRest(scroller: WebElement): Promise<void> {
  await waitFor(async () => (await app.driver.executeScript<boolean>("return window.__movedUp === true")) === true, {
    what: "the view to move up",
  });
  let previous = -1;
  await waitFor(
    async () => {
      const top = (await geometry(scroller)).top;
      const still = top === previous;
      previous = top;
      return still;
    },
    { intervalMs: 250, what: "the view to come to rest" },
  );
}

/** Waits until the answer has grown while the view stayed where it was (once the gesture's own smooth scroll is over). */
async function leftBehind(scroller: WebElement): Promise<void> {
  await cameToRest(scroller);
  const left = await geometry(scroller);
  const text = await topOfView(scroller);
  expect(text, "a text block at the top of the view").not.toBeNull();
  await waitFor(async () => (await geometry(scroller)).height > left.height + 2_000, { what: "more of the answer" });
  const later = await geometry(scroller);
  // The end of the turn takes the view to the end by itself: what is asked here is only the growth's doing.
  expect(await count(app, '[data-testid="running-pill"]'), "the answer still streaming").toBe(1);
  const now = await whereNow(scroller, text!);
  expect(now, "the text that was at the top of the view, drawn").not.toBeNull();
  expect(Math.abs(now! - text!.offset), "how far the text at the top of the view moved").toBeLessThanOrEqual(1);
  expect(Math.abs(later.top - left.top), "the view's offset, give or take what was drawn above it").toBeLessThan(200);
  expect(atBottom(later)).toBe(false);
}

// The wheel input source of WebDriver; the installed typings do not declare it yet.
type WheelActions = { scroll(x: number, y: number, deltaX: number, deltaY: number): { perform(): Promise<void> } };

function wheel(at: { x: number; y: number }, deltaY: number): Promise<void> {
  return (app.driver.actions() as unknown as WheelActions).scroll(at.x, at.y, 0, deltaY).perform();
}

describe("following a streaming answer", () => {
  it("stops when the scrollbar is dragged up, and follows again after the jump button", async () => {
    try {
      const scroller = await streamLongAnswer();

      // Grab the scrollbar near its bottom end and pull it up.
      const rect = await scroller.getRect();
      const x = Math.round(rect.x + rect.width - 2);
      const y = Math.round(rect.y + rect.height - 12);
      await watchForMoveUp(scroller);
      await app.driver
        .actions()
        .move({ x, y, origin: Origin.VIEWPORT })
        .press()
        .move({ x, y: y - 150, origin: Origin.VIEWPORT, duration: 200 })
        .release()
        .perform();
      await waitFor(async () => (await count(app, JUMP)) === 1, { what: "the jump button" });
      // The answer keeps growing below while the view stays where the user put it.
      await leftBehind(scroller);

      await (await app.driver.findElement(By.css(`${VISIBLE_TAB} ${JUMP}`))).click();
      await waitFor(async () => (await count(app, JUMP)) === 0, { what: "the jump button to go" });
      await following(scroller);
      await screenshot(app.driver, "scrolling-following-again");
    } catch (e) {
      await screenshot(app.driver, "scrolling-failed");
      throw e;
    }
  });

  it("keeps following once the answer is drawn a window of pages at a time", async () => {
    try {
      // Drawn a window at a time by now (streamLongAnswer waits for it).
      const scroller = await streamLongAnswer();
      // Its place was once read while the view stood short of the growing end: the view must not stick there.
      await following(scroller);
      await following(scroller);
      // The view catches up with growth in the frame that lays it out; a reading
      // taken after the growth and before that frame (long frames on a busy
      // machine) sees it short of the end.
      await waitFor(
        async () => {
          const view = await geometry(scroller);
          return view.top + view.client > view.height - 3 * view.client;
        },
        { timeoutMs: 5_000, intervalMs: 50, what: "the view within three views of the growing end" },
      );
      // Pages far above the view are not in the document.
      const drawn = await app.driver.executeScript<number>(
        "return document.querySelectorAll(arguments[0]).length",
        `${VISIBLE_TAB} ${WINDOWED_ANSWER} > .md-page`,
      );
      expect(drawn).toBeLessThan(6);
      expect(await count(app, JUMP)).toBe(0);
    } catch (e) {
      await screenshot(app.driver, "scrolling-windowed-failed");
      throw e;
    }
  });

  it("stops when the wheel turns up, and follows again once the wheel brings the view back to the end", async () => {
    try {
      const scroller = await streamLongAnswer();
      const rect = await scroller.getRect();
      const over = { x: Math.round(rect.x + rect.width / 2), y: Math.round(rect.y + rect.height / 2) };
      await watchForMoveUp(scroller);
      await wheel(over, -400);
      await waitFor(async () => (await count(app, JUMP)) === 1, { what: "the jump button" });
      await leftBehind(scroller);

      await wheel(over, 10_000_000);
      await waitFor(async () => (await count(app, JUMP)) === 0, { what: "the jump button to go" });
      await following(scroller);
    } catch (e) {
      await screenshot(app.driver, "scrolling-wheel-failed");
      throw e;
    }
  });
});

/** The number of pages each answer of the visible thread has in the document. */
function pagesPerAnswer(): Promise<number[]> {
  return inPage<number[]>(
    app.driver,
    `(tab) => [...document.querySelectorAll(tab + ' [data-testid="message"][data-kind="assistant"] .md[data-windowed]')]
       .map((md) => md.querySelectorAll(":scope > .md-page").length)`,
    VISIBLE_TAB,
  );
}

describe("an earlier long answer", () => {
  it("draws none of its pages once the view has left it, and draws them again when scrolled back to", async () => {
    try {
      await stopRunningTurn();
      await inPage(app.driver, `(tab, name) => document.querySelector(tab + ' [data-session="' + name + '"] .session-open').click()`, VISIBLE_TAB, TWO_ANSWERS);
      await waitFor(async () => (await pagesPerAnswer()).length === 2, { timeoutMs: 30_000, what: "both answers drawn a window at a time" });
      const scroller = await app.driver.findElement(By.css(`${VISIBLE_TAB} [data-testid="thread-scroller"]`));
      // Opened at its end: the second answer's last pages, nothing of the first.
      await waitFor(
        async () => {
          const [first, second] = await pagesPerAnswer();
          return atBottom(await geometry(scroller)) && first === 0 && second > 0;
        },
        { what: "only the second answer drawn at the end" },
      );

      const rect = await scroller.getRect();
      await wheel({ x: Math.round(rect.x + rect.width / 2), y: Math.round(rect.y + rect.height / 2) }, -10_000_000);
      await waitFor(
        async () => {
          const [first, second] = await pagesPerAnswer();
          return first > 0 && second === 0;
        },
        { what: "the first answer drawn once scrolled back to, the second let go" },
      );
      // What the view shows is the first answer's text, not blank padding.
      const shown = await inPage<boolean>(
        app.driver,
        `(tab) => {
           const scroller = document.querySelector(tab + ' [data-testid="thread-scroller"]');
           const page = document.querySelector(tab + ' [data-testid="message"][data-kind="assistant"] .md > .md-page');
           const view = scroller.getBoundingClientRect();
           const box = page.getBoundingClientRect();
           return box.top < view.bottom && box.bottom > view.top;
         }`,
        VISIBLE_TAB,
      );
      expect(shown).toBe(true);
    } catch (e) {
      await screenshot(app.driver, "scrolling-earlier-answer-failed");
      throw e;
    }
  });
});

describe("an answer left while it streams", () => {
  beforeAll(async () => {
    // Slower still (400 characters a second): the view is left well before the answer is long enough to be
    // drawn a window at a time, however slow the machine.
    await app.close();
    ({ app } = await launchOnWorkspace({ VELDRANE_SIM_FAST: "0", VELDRANE_SIM_TOKEN_PAUSE_MS: "1500" }));
  });

  it("keeps the text in view where it was when the answer comes to be drawn a window of pages at a time", async () => {
    try {
      await send(app, "long");
      const scroller = await app.driver.findElement(By.css(`${VISIBLE_TAB} [data-testid="thread-scroller"]`));
      await waitFor(async () => (await geometry(scroller)).height > (await geometry(scroller)).client + 400, {
        timeoutMs: 20_000,
        what: "the answer to outgrow the view",
      });
      const rect = await scroller.getRect();
      await watchForMoveUp(scroller);
      await wheel({ x: Math.round(rect.x + rect.width / 2), y: Math.round(rect.y + rect.height / 2) }, -300);
      await waitFor(async () => (await count(app, JUMP)) === 1, { what: "the jump button" });
      await cameToRest(scroller);
      const text = await topOfView(scroller);
      expect(text, "a text block at the top of the view").not.toBeNull();
      expect(await count(app, WINDOWED_ANSWER), "the answer drawn whole when the view was left").toBe(0);

      await waitFor(async () => (await count(app, WINDOWED_ANSWER)) === 1, {
        timeoutMs: 45_000,
        what: "the streaming answer to be drawn a window at a time",
      });
      const now = await whereNow(scroller, text!);
      expect(now, "the text that was at the top of the view, drawn").not.toBeNull();
      expect(Math.abs(now! - text!.offset), "how far the text at the top of the view moved").toBeLessThanOrEqual(1);
      expect(await count(app, '[data-testid="running-pill"]'), "the answer still streaming").toBe(1);
    } catch (e) {
      await screenshot(app.driver, "scrolling-left-while-streaming-failed");
      throw e;
    } finally {
      await stopRunningTurn();
    }
  });
});

describe("a page the window has left while the view follows the stream", () => {
  beforeAll(async () => {
    // The pace of a fast model (about 20 KB/s): a page fills in well under a second.
    await app.close();
    ({ app } = await launchOnWorkspace({ VELDRANE_SIM_FAST: "0", VELDRANE_SIM_TOKEN_PAUSE_MS: "30", VELDRANE_RENDERING: "software" }));
  });

  it("is not drawn again", async () => {
    try {
      await send(app, "long");
      await waitFor(async () => (await count(app, WINDOWED_ANSWER)) === 1, {
        timeoutMs: 20_000,
        what: "the streaming answer to be drawn a window at a time",
      });
      // Every page the window puts in, known by its opening text.
      await inPage(
        app.driver,
        `(selector) => {
           const seen = (window.__e2ePagesAdded = []);
           window.__e2ePagesObserver = new MutationObserver((records) => {
             for (const r of records) for (const n of r.addedNodes) if (n.classList?.contains("md-page")) seen.push(n.textContent.trim().slice(0, 80));
           });
           window.__e2ePagesObserver.observe(document.querySelector(selector), { childList: true });
         }`,
        `${VISIBLE_TAB} ${WINDOWED_ANSWER}`,
      );
      await waitFor(async () => (await inPage<number>(app.driver, `() => new Set(window.__e2ePagesAdded).size`)) >= 10, {
        timeoutMs: 30_000,
        what: "ten new pages of the answer drawn",
      });
      const added = await inPage<string[]>(app.driver, `() => { window.__e2ePagesObserver.disconnect(); return window.__e2ePagesAdded; }`);
      expect(await count(app, JUMP), "the view following").toBe(0);
      // A page put in again for a frame, at its estimated height, and taken out once
      // measured: its blocks parsed and drawn again for nothing, frame after frame.
      expect(added.length - new Set(added).size, `pages drawn again, in order: ${added.map((t) => t.slice(0, 20)).join(" | ")}`).toBe(0);
    } catch (e) {
      await screenshot(app.driver, "scrolling-page-drawn-again-failed");
      throw e;
    } finally {
      await stopRunningTurn();
    }
  });
});
