// The four styles and the fonts in the real app: one sample conversation from
// the stand-in agent (headings, a table, code and math) shown in each style,
// with screenshots in e2e/artifacts/, and every font coming from the app's
// own content.
import { By } from "selenium-webdriver";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { hostInvoke, inPage, screenshot, splashDone, waitFor, type App } from "./support";
import { count, launchOnWorkspace, newChat, send, settledAnswer, useTheme, VISIBLE_TAB } from "./thread-driver";

let app: App;

beforeAll(async () => {
  ({ app } = await launchOnWorkspace());
  // More of the sample answer fits on a screenshot of the whole display.
  await hostInvoke(app.driver, "window.maximize");
  await waitFor(async () => (await hostInvoke(app.driver, "window.isMaximized")) === true, { what: "maximized" });
});

afterAll(async () => {
  await app?.close();
});

const ANSWERS = `${VISIBLE_TAB} [data-testid="message"][data-kind="assistant"]`;

/** The sample answer, settled and fully drawn: code highlighted, math typeset. */
async function showSampleAnswer(): Promise<void> {
  // The composer is there, so the root has drawn its first frame: a splash
  // still up now would swallow the first space typed, since the space dismisses it.
  await splashDone(app);
  if ((await count(app, '[data-testid="message"]')) > 0) await newChat(app);
  // Anything without a scenario keyword gets the sample Markdown answer.
  await send(app, "show me a sample");
  const answer = await settledAnswer(app, "the sample answer");
  expect(await answer.findElement(By.css("h2")).getText()).toBe("Answer to: show me a sample");
  await waitFor(
    async () =>
      (await answer.findElements(By.css(".katex-display"))).length > 0 &&
      (await answer.findElements(By.css("pre"))).length >= 5 &&
      (await answer.findElements(By.css("table"))).length > 0,
    { what: "the code, table and math of the sample answer" },
  );
}

/**
 * Brings the last answer's first element matching `selector` to the top of the
 * thread and waits until it stays there: the thread may still be gliding to
 * the bottom after the turn, and follows the bottom while content grows.
 */
async function scrollTo(selector: string): Promise<void> {
  const scroller = await app.driver.findElement(By.css(`${VISIBLE_TAB} [data-testid="thread-scroller"]`));
  const answers = await app.driver.findElements(By.css(ANSWERS));
  const target = await answers[answers.length - 1].findElement(By.css(selector));
  let previous = NaN;
  await waitFor(
    async () => {
      const [distance, top, atEnd] = await app.driver.executeScript<[number, number, boolean]>(
        `const [target, scroller] = arguments;
         const distance = Math.round(target.getBoundingClientRect().top - scroller.getBoundingClientRect().top - 16);
         const top = scroller.scrollTop;
         const atEnd = distance > 0 ? top + scroller.clientHeight >= scroller.scrollHeight - 1 : top <= 0;
         return [distance, top, atEnd];`,
        target,
        scroller,
      );
      const settled = top === previous;
      previous = top;
      // Close enough, or as far as the thread goes, and holding still.
      if (Math.abs(distance) < 24 || atEnd) return settled;
      await app.driver.executeScript("arguments[0].scrollTop += arguments[1]", scroller, distance);
      previous = NaN;
      return false;
    },
    { intervalMs: 250, what: `the ${selector} of the answer at the top of the thread` },
  );
}

describe("themes", () => {
  const bodyColours = new Map<string, string>();

  // Each step changes the theme, so the reload is seen to have happened when
  // the new theme shows (the app starts dark).
  it.each([
    ["light", "sandstone"],
    ["dark", "graphite"],
    ["light", "porcelain"],
    ["dark", "midnight"],
  ] as const)("the sample conversation in the %s theme, %s style", async (theme, style) => {
    try {
      // Stored as a restart would find them; the page applies them at load.
      await useTheme(app, theme, style);
      const root = await app.driver.findElement(By.css("html"));
      expect(await root.getAttribute("data-theme-style")).toBe(style);
      const tab = await app.driver.findElement(By.css(VISIBLE_TAB));
      expect([await tab.getAttribute("data-theme"), await tab.getAttribute("data-theme-style")]).toEqual([theme, style]);

      await showSampleAnswer();
      bodyColours.set(style, await app.driver.executeScript<string>("return getComputedStyle(document.body).backgroundColor"));
      await scrollTo("table");
      await screenshot(app.driver, `themes-${style}-table-code`);
      await scrollTo(".katex-display");
      await screenshot(app.driver, `themes-${style}-math`);
    } catch (e) {
      await screenshot(app.driver, `themes-${style}-failed`);
      throw e;
    }
  });

  it("gives every style its own page colour", () => {
    expect(new Set(bodyColours.values()).size).toBe(4);
  });
});

interface FaceInfo {
  family: string;
  weight: string;
  status: string;
}

describe("fonts", () => {
  it("loads every font in use from the app's own content, and nothing from elsewhere", async () => {
    if ((await app.driver.findElements(By.css(`${ANSWERS} .katex`))).length === 0) await showSampleAnswer();
    const report = await inPage<{
      faces: FaceInfo[];
      resources: string[];
      fontSources: string[];
      elementSources: string[];
      origin: string;
      bodyFont: string;
      monoFont: string;
    }>(
      app.driver,
      `async (answersSelector) => {
         await document.fonts.ready;
         const faces = Array.from(document.fonts, (f) => ({
           family: f.family.replace(/^["']|["']$/g, ""), weight: f.weight, status: f.status }));
         const fontSources = [];
         for (const sheet of document.styleSheets) {
           for (const rule of sheet.cssRules) {
             if (rule instanceof CSSFontFaceRule) {
               for (const m of rule.style.getPropertyValue("src").matchAll(/url\\(\\s*["']?([^"')]+)/g)) {
                 fontSources.push(new URL(m[1], sheet.href || location.href).href);
               }
             }
           }
         }
         // What the document itself loads: scripts, style sheets, images and the like (links are not loads).
         const elementSources = Array.from(
           document.querySelectorAll("script[src], link[href], img[src], iframe[src], source[src], video[src], audio[src]"),
           (el) => el.src || el.href);
         const here = new URL(location.href);
         const answers = document.querySelectorAll(answersSelector);
         const last = answers[answers.length - 1];
         const code = last && (last.querySelector("pre code") || last.querySelector("pre"));
         return {
           faces,
           fontSources,
           elementSources,
           resources: performance.getEntriesByType("resource").map((e) => e.name),
           origin: here.protocol + "//" + here.host,
           bodyFont: getComputedStyle(document.body).fontFamily,
           monoFont: code ? getComputedStyle(code).fontFamily : "",
         };
       }`,
      ANSWERS,
    );

    // A face the page tried to load either loaded or failed; none may fail.
    const tried = report.faces.filter((f) => f.status !== "unloaded");
    expect(tried.filter((f) => f.status !== "loaded")).toEqual([]);
    const loadedFamilies = new Set(tried.map((f) => f.family));
    // Body text, code and math all drew with their own faces.
    for (const family of ["Geist", "Geist Mono", "KaTeX_Main"]) expect(loadedFamilies, family).toContain(family);
    expect(report.bodyFont).toMatch(/^"?Geist"?,/);
    expect(report.monoFont).toMatch(/Geist Mono/);

    const foreign = (url: string) => !url.startsWith("data:") && !url.startsWith(`${report.origin}/`);
    expect(report.fontSources.length).toBeGreaterThan(0);
    expect(report.fontSources.filter(foreign)).toEqual([]);
    expect(report.elementSources.length).toBeGreaterThan(0);
    expect(report.elementSources.filter(foreign)).toEqual([]);
    // The engine lists no timing entries for the app's own scheme, only for
    // network loads, so any entry here is a request that left the app.
    expect(report.resources.filter(foreign)).toEqual([]);
  });
});
