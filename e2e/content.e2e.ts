// The built-in content as the web view gets it: served from the app's own
// scheme under the content security policy, with navigation kept on it.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { fixtureCli, inPage, launchApp, screenshot, type App } from "./support";

const CSP =
  "default-src 'self'; img-src 'self' data: veldrane: veldrane://localhost; font-src 'self' data:; " +
  "style-src 'self' 'unsafe-inline'; script-src 'self' 'sha256-OQPRNgoZpG4EyXcCUJpXZActohQksBQ2x/cN2MLmlaQ=' " +
  "'sha256-nY4mHdRwT7PFMzdO/zP03TqsF0Pozx7IrNfsi1ma/HM='; connect-src 'self' veldrane: veldrane://localhost; " +
  "base-uri 'none'; form-action 'none'; object-src 'none'";

let app: App;

beforeAll(async () => {
  app = await launchApp({ cli: fixtureCli("echo-agent.mjs") });
});

afterAll(async () => {
  await app?.close();
});

describe("built-in content", () => {
  it("opens index.html from the app's origin and looks like the page", async () => {
    expect(await app.driver.getCurrentUrl()).toBe("veldrane://localhost/index.html");
    expect(await app.driver.getTitle()).toBe("Veldrane");
    await screenshot(app.driver, "content-start");
  });

  it("serves files with their type and the policy, and 404 for unknown paths", async () => {
    const answers = await inPage<{ path: string; status: number; type: string | null; csp: string | null }[]>(
      app.driver,
      `async () => Promise.all(["/index.html", "/", "/no/such/file.js"].map(async (path) => {
         const r = await fetch(path);
         return { path, status: r.status, type: r.headers.get("content-type"),
                  csp: r.headers.get("content-security-policy") };
       }))`,
    );
    expect(answers[0]).toMatchObject({ status: 200, csp: CSP });
    expect(answers[0]!.type).toMatch(/^text\/html/);
    expect(answers[1]).toMatchObject({ status: 200 });
    expect(answers[2]).toMatchObject({ status: 404 });
  });

  it("enforces the policy: no inline scripts, no eval", async () => {
    const result = await inPage<{ inline: unknown; evalBlocked: boolean }>(
      app.driver,
      `async () => {
         const script = document.createElement("script");
         script.textContent = "window.__inlineRan = true";
         document.body.appendChild(script);
         await new Promise((r) => setTimeout(r, 50));
         let evalBlocked = false;
         try { window.eval("1 + 1"); } catch { evalBlocked = true; }
         return { inline: window.__inlineRan ?? null, evalBlocked };
       }`,
    );
    expect(result).toEqual({ inline: null, evalBlocked: true });
  });

  it("stays on the built-in content: navigations elsewhere and new windows are refused", async () => {
    const opened = await inPage<boolean>(app.driver, `async () => window.open("https://example.com/") === null`);
    expect(opened).toBe(true);
    await app.driver.executeScript(`
      const a = document.createElement("a");
      a.href = "https://example.com/"; a.target = "_blank"; a.textContent = "x";
      document.body.appendChild(a); a.click();
      location.href = "https://example.com/elsewhere";`);
    await new Promise((r) => setTimeout(r, 500));
    expect(await app.driver.getCurrentUrl()).toBe("veldrane://localhost/index.html");
    expect(await app.driver.executeScript("return typeof window.__veldrane.invoke")).toBe("function");
  });

  it("keeps local storage for the page", async () => {
    const value = await app.driver.executeScript(
      "localStorage.setItem('veldrane.e2e', 'kept'); return localStorage.getItem('veldrane.e2e');",
    );
    expect(value).toBe("kept");
  });

  it("cannot replace the bridge from the page", async () => {
    const same = await app.driver.executeScript(`
      const before = window.__veldrane;
      try { window.__veldrane = { invoke: () => 1 }; } catch {}
      return window.__veldrane === before && Object.isFrozen(before);`);
    expect(same).toBe(true);
  });
});
