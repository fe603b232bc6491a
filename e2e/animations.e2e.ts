// What moves in the real app, state by state: only what the design asks for,
// only on properties that move without a relayout or a repaint of their
// surroundings (transform, opacity), and nothing at all while the window is
// minimised. Looping indicators are not engine animations: the page's shared
// beat moves them a few times a second, so they are found by watching their
// styles change.
import { By } from "selenium-webdriver";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { hostInvoke, inPage, waitFor, type App } from "./support";
import { answerCard, approvalCard, button, launchOnWorkspace, send, VISIBLE_TAB } from "./thread-driver";

interface RunningAnimation {
  name: string;
  /** The animated element, as "tag.class". */
  target: string;
  properties: string[];
}

const COMPOSITED = new Set(["transform", "opacity"]);

/** Every animation that is running now, with what it animates. */
function running(app: App): Promise<RunningAnimation[]> {
  return inPage<RunningAnimation[]>(
    app.driver,
    `() => document.getAnimations()
       // Transitions are one-off answers to a person's action; loops are what cost at rest.
       .filter((a) => a.playState === "running" && typeof CSSAnimation !== "undefined" && a instanceof CSSAnimation)
       .map((a) => {
         const el = a.effect.target;
         const pseudo = a.effect.pseudoElement || "";
         const cls = el && typeof el.className === "string" ? "." + el.className.trim().split(/\\s+/).join(".") : "";
         const props = new Set();
         for (const frame of a.effect.getKeyframes()) {
           for (const key of Object.keys(frame)) {
             if (!["offset", "computedOffset", "easing", "composite"].includes(key)) props.add(key);
           }
         }
         return { name: a.animationName, target: (el ? el.tagName.toLowerCase() : "?") + cls + pseudo, properties: [...props] };
       })`,
  );
}

interface BeatingIndicator {
  target: string;
  /** The properties whose computed value changed between two looks. */
  changed: string[];
}

const WATCHED = ["transform", "opacity", "color", "background-color", "box-shadow", "width", "height", "left", "top", "filter"];

/** Every indicator on the shared beat whose look changes now, with what changes. */
function beating(app: App): Promise<BeatingIndicator[]> {
  return inPage<BeatingIndicator[]>(
    app.driver,
    `async () => {
       const props = ${JSON.stringify(WATCHED)};
       const els = [...document.querySelectorAll("[data-beat]")];
       const look = (el) => ["", "::before", "::after"].map((pseudo) => {
         const cs = getComputedStyle(el, pseudo || null);
         return props.map((p) => cs.getPropertyValue(p));
       });
       const before = els.map(look);
       await new Promise((r) => setTimeout(r, 450));
       return els.map((el, i) => {
         // An indicator that left the page in between (its turn ended) has no style to compare.
         if (!el.isConnected) return { target: "", changed: [] };
         const after = look(el);
         const changed = new Set();
         after.forEach((values, k) => values.forEach((v, j) => { if (v !== before[i][k][j]) changed.add(props[j]); }));
         const cls = typeof el.className === "string" ? el.className : el.getAttribute("class") || "";
         return { target: el.tagName.toLowerCase() + "." + cls.trim().split(/\\s+/).join("."), changed: [...changed] };
       }).filter((b) => b.changed.length > 0);
     }`,
  );
}

function onlyCompositedBeats(indicators: BeatingIndicator[]): void {
  for (const b of indicators) expect(b.changed.filter((p) => !COMPOSITED.has(p)), b.target).toEqual([]);
}

function onlyComposited(animations: RunningAnimation[]): void {
  for (const a of animations) {
    expect(a.properties.filter((p) => !COMPOSITED.has(p)), `${a.name} on ${a.target}`).toEqual([]);
  }
}

const names = (animations: RunningAnimation[]) => animations.map((a) => a.name).sort();

let app: App;

beforeAll(async () => {
  ({ app } = await launchOnWorkspace({ VELDRANE_SIM_FAST: "0", VELDRANE_SIM_TOKEN_PAUSE_MS: "40" }));
});

afterAll(async () => {
  await app?.close();
});

describe("animations of the real app", () => {
  it("at rest with a ready tab: nothing runs once the focused tab's ring has pulsed", async () => {
    // Entrance animations (splash, toasts) and the ring's few pulses end on their own.
    await waitFor(async () => (await running(app)).length === 0, {
      timeoutMs: 15_000,
      what: "every animation to end",
    });
  });

  it("with three tabs: still one ring, on the focused tab", async () => {
    for (let tabs = 2; tabs <= 3; tabs++) {
      await (await app.driver.findElement(By.css(`${VISIBLE_TAB} .tabbar-new`))).click();
      await waitFor(async () => (await app.driver.findElements(By.css(`${VISIBLE_TAB} .tabbar-tabs [role="tab"]`))).length === tabs, {
        what: `${tabs} tabs`,
      });
    }
    // The tab that just took the focus pulses its ring, and only it.
    await waitFor(async () => names(await running(app)).join() === "tab-dot-ring", { what: "one ring" });
    const [ring] = await running(app);
    expect(ring.target).toContain("tab-dot");
    const focusedDots = await app.driver.findElements(By.css(`${VISIBLE_TAB} .tab.is-focused .tab-dot`));
    expect(focusedDots).toHaveLength(1);
    await waitFor(async () => (await running(app)).length === 0, { timeoutMs: 10_000, what: "the ring to come to rest" });
    // Back to the first tab for the turns below.
    await (await app.driver.findElements(By.css(`${VISIBLE_TAB} .tabbar-tabs [role="tab"]`)))[0].click();
  });

  it("while an answer streams: busy indicators on composited properties only", async () => {
    // A long answer (about 13 s here): a short turn can end between two looks at its indicators.
    await send(app, "long");
    let during: BeatingIndicator[] = [];
    await waitFor(async () => (during = await beating(app)).length > 0, {
      timeoutMs: 20_000,
      what: "the busy indicators to move",
    });
    onlyCompositedBeats(during);
    onlyComposited(await running(app));
    await waitFor(async () => (await beating(app)).length === 0, {
      timeoutMs: 60_000,
      what: "the busy indicators to stop after the turn",
    });
  });

  it("while a plan's step waits for approval: composited properties only", async () => {
    await send(app, "plan the release");
    await answerCard(app, "plan confirmation", "Approve");
    await button(app, approvalCard("plan checkpoint"), "Continue");
    // The engine runs no loop: only the shared beat moves anything.
    onlyComposited(await running(app));
    expect((await running(app)).filter((a) => !a.target.includes("tab-dot"))).toEqual([]);
    // The busy marks always move; the step's dot too while it is in view.
    let waiting: BeatingIndicator[] = [];
    await waitFor(async () => (waiting = await beating(app)).length > 0, { what: "the busy marks to move" });
    onlyCompositedBeats(waiting);
    // Nothing moves but the running step and the busy marks.
    for (const b of waiting) expect(b.target).toMatch(/task-dot|composer-hints__pip|main-head-shimmer/);
  });

  it("minimised: nothing runs", async () => {
    await hostInvoke(app.driver, "window.minimize");
    await waitFor(async () => (await hostInvoke(app.driver, "window.isMinimized")) === true, { what: "minimised" });
    await waitFor(async () => (await running(app)).length === 0, { timeoutMs: 5_000, what: "every animation to pause" });
    expect(await beating(app)).toEqual([]);
    expect(await inPage(app.driver, "() => document.visibilityState")).toBe("hidden");
  });
});
