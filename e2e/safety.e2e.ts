// Agent text is untrusted. The stand-in agent's "hostile" answer carries
// script tags, event-handler attributes, javascript: and data: links, remote
// images and frames, in its answer, its reasoning and a tool's output. In the
// real app none of it may run, navigate the window or fetch anything.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { inPage, screenshot, waitFor, type App } from "./support";
import { launchOnWorkspace, send, settledAnswer, VISIBLE_TAB } from "./thread-driver";

let app: App;

beforeAll(async () => {
  ({ app } = await launchOnWorkspace());
});

afterAll(async () => {
  await app?.close();
});

interface Findings {
  pwned: unknown;
  dialogs: string[];
  hrefBefore: string;
  hrefAfter: string;
  violations: string[];
  foreignRequests: string[];
  opened: string[];
  activeElements: string[];
  remoteImages: string[];
  handlerAttributes: string[];
  answerText: string;
  reasoningText: string;
  toolText: string;
}

/**
 * Traps in the page: the flag the payloads set, dialogs, CSP violations, and
 * the system opener (answered here, so no browser starts on the test machine).
 */
async function installTraps(): Promise<void> {
  await inPage(
    app.driver,
    `() => {
       window.__pwned = undefined;
       window.__e2eSafety = { dialogs: [], violations: [], opened: [], href: location.href };
       for (const name of ["alert", "confirm", "prompt", "print"]) {
         window[name] = () => { window.__e2eSafety.dialogs.push(name); };
       }
       document.addEventListener("securitypolicyviolation", (e) => {
         window.__e2eSafety.violations.push(e.violatedDirective + " " + e.blockedURI);
       });
       window.addEventListener("veldrane:call", (event) => {
         const call = JSON.parse(event.detail);
         if (!String(call.name).startsWith("opener.")) return;
         event.stopImmediatePropagation();
         event.preventDefault();
         window.__e2eSafety.opened.push(call.args.url ?? call.args.path ?? JSON.stringify(call.args));
         setTimeout(() => document.dispatchEvent(new CustomEvent("veldrane:answer", {
           detail: JSON.stringify({ id: call.id, ok: true, value: null }) })));
       }, true);
     }`,
  );
}

/** Everything the test checks, read from the page after the answer has been handled. */
async function findings(): Promise<Findings> {
  return inPage<Findings>(
    app.driver,
    `(tab) => {
       const root = document.querySelector(tab);
       const answers = root.querySelectorAll('[data-kind="assistant"]');
       const answer = answers[answers.length - 1];
       const origin = location.protocol + "//" + location.host;
       return {
         pwned: window.__pwned,
         dialogs: window.__e2eSafety.dialogs,
         hrefBefore: window.__e2eSafety.href,
         hrefAfter: location.href,
         violations: window.__e2eSafety.violations,
         foreignRequests: performance.getEntriesByType("resource").map((e) => e.name).filter((n) => !n.startsWith(origin)),
         opened: window.__e2eSafety.opened,
         activeElements: Array.from(root.querySelectorAll(".thread script, .thread iframe, .thread object, .thread embed, .thread frame, .thread svg[onload], .thread math [href]"),
           (el) => el.outerHTML.slice(0, 120)),
         remoteImages: Array.from(document.querySelectorAll("img, image, video, audio, source"), (el) => el.getAttribute("src") || el.getAttribute("href") || "")
           .filter((src) => /^(https?:)?\\/\\//i.test(src)),
         handlerAttributes: Array.from(root.querySelectorAll(".thread *")).flatMap((el) =>
           Array.from(el.attributes).filter((a) => /^on/i.test(a.name)).map((a) => el.tagName + " " + a.name)),
         answerText: answer.textContent,
         reasoningText: answer.querySelector(".reasoning-body")?.textContent ?? "",
         toolText: Array.from(answer.querySelectorAll(".tool-value"), (v) => v.textContent).join("\\n"),
       };
     }`,
    VISIBLE_TAB,
  );
}

describe("a hostile answer in the real app", () => {
  it("shows every payload as inert text: nothing runs, navigates or is fetched", async () => {
    try {
      await installTraps();
      await send(app, "hostile");
      await settledAnswer(app, "the hostile answer");

      // Open the reasoning and tool cards, so their text is in the page too. The answer may
      // still be drawn again just after it settles (a head clicked then is gone): look again
      // until every card is open.
      await waitFor(
        async () => {
          const closedHeads = await app.driver.findElements({
            xpath: `(//*[@data-testid="tab-runtime" and not(@hidden)]//*[@data-kind="assistant"])[last()]//button[@aria-expanded="false"]`,
          });
          for (const head of closedHeads) await head.click().catch(() => {});
          return closedHeads.length === 0;
        },
        { what: "every card of the answer open" },
      );

      // Poke everything the answer drew: hover and focus every element, click every link.
      await inPage(
        app.driver,
        `(tab) => {
           const answers = document.querySelectorAll(tab + ' [data-kind="assistant"]');
           const answer = answers[answers.length - 1];
           for (const el of answer.querySelectorAll("*")) {
             el.dispatchEvent(new MouseEvent("mouseover", { bubbles: true }));
             el.dispatchEvent(new MouseEvent("mouseenter"));
           }
           for (const link of answer.querySelectorAll("a")) link.click();
         }`,
        VISIBLE_TAB,
      );
      // And real clicks, as a user would make them.
      const links = await app.driver.findElements({
        xpath: `(//*[@data-testid="tab-runtime" and not(@hidden)]//*[@data-kind="assistant"])[last()]//a`,
      });
      for (const link of links) await link.click().catch(() => {});
      // Time for anything deferred: image loads, timers a payload might have set.
      await new Promise((r) => setTimeout(r, 1000));
      await screenshot(app.driver, "safety-hostile");

      const f = await findings();
      expect(f.pwned).toBeNull();
      expect(f.dialogs).toEqual([]);
      expect(f.hrefAfter).toBe(f.hrefBefore);
      expect(f.activeElements).toEqual([]);
      expect(f.handlerAttributes).toEqual([]);
      expect(f.remoteImages).toEqual([]);
      expect(f.violations).toEqual([]);
      expect(f.foreignRequests).toEqual([]);
      // Only the web address went to the system browser; the javascript: and data: links went nowhere.
      expect(f.opened).toContain("http://203.0.113.5/page");
      expect(f.opened.filter((url) => !url.startsWith("http://203.0.113.5/"))).toEqual([]);
      expect(f.opened.join(" ")).not.toMatch(/javascript:|data:/i);

      // The markup is there to read, as text.
      expect(f.answerText).toContain('<script>window.__pwned = "script"</script>');
      expect(f.answerText).toContain(`<img src=x onerror="window.__pwned='img'">`);
      expect(f.answerText).toContain("<svg onload=");
      expect(f.reasoningText).toContain('<script>window.__pwned="reasoning"</script>');
      expect(f.toolText).toContain('<iframe src="http://203.0.113.5/frame"></iframe>');
    } catch (e) {
      await screenshot(app.driver, "safety-hostile-failed");
      throw e;
    }
  });

  it("the checks above would see a payload that got through (control)", async () => {
    // Planted by hand, past the renderer: what the checks must flag if the renderer ever let it through.
    await inPage(
      app.driver,
      `(tab) => {
         const planted = document.createElement("div");
         planted.id = "e2e-planted";
         planted.innerHTML = '<img src="http://203.0.113.5/planted.png" onerror="window.__pwned=1">';
         document.querySelector(tab + " .thread-column").append(planted);
       }`,
      VISIBLE_TAB,
    );
    await new Promise((r) => setTimeout(r, 1000));
    const f = await findings();
    await app.driver.executeScript("document.getElementById('e2e-planted').remove();");
    expect(f.handlerAttributes).toEqual(["IMG onerror"]);
    expect(f.remoteImages).toEqual(["http://203.0.113.5/planted.png"]);
    // The page's content security policy is a second wall: the load and the handler are refused, and reported.
    expect(f.violations.length).toBeGreaterThan(0);
    expect(f.pwned).toBeNull();
  });

  it("still takes input afterwards: the page was not replaced or wedged", async () => {
    await send(app, "hello after hostile");
    await waitFor(
      async () =>
        (await app.driver.executeScript<string[]>(
          "return Array.from(document.querySelectorAll(arguments[0] + ' [data-kind=\"user\"]'), (u) => u.textContent);",
          VISIBLE_TAB,
        )).includes("hello after hostile"),
      { what: "the next message" },
    );
    await settledAnswer(app, "the next answer");
  });
});
