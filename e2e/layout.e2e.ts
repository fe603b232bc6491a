// Nothing drawn over anything else, no text cut off without an ellipsis, no
// control pushed out of its container: every surface of the real window,
// checked by the layout checker at four window sizes, in English, Chinese and
// German, in a dark and a light style. A thread with the cards a turn can hold
// is built once; the language and style change in the page itself, the way a
// person changes them. The narrow and the German runs leave screenshots in
// e2e/artifacts/, and layout-report.md there lists every surface checked.
import { mkdirSync, writeFileSync } from "node:fs";
import { createServer, type Server } from "node:http";
import type { AddressInfo } from "node:net";
import { join } from "node:path";
import { By } from "selenium-webdriver";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { blurAll } from "./keys";
import { artifactsDir, launchApp, screenshot, splashDone, waitFor, type App } from "./support";
import { checkLayout, settleLayout } from "./support/layout-check";
import {
  chooseContextTab,
  chooseLanguage,
  chooseStyle,
  click,
  closeComposerPopup,
  closeWith,
  LANGUAGES,
  openAbout,
  openComposerPopup,
  openImportPopover,
  openJobsPopover,
  openModelMenu,
  openPalette,
  openSettings,
  openStylePicker,
  openTitleMenu,
  openWorkdirSwitcher,
  panelShown,
  press,
  SETTINGS_PAGES,
  STYLE_BUTTON,
  togglePanel,
  waitGone,
  waitPresent,
  windowSize,
  type Language,
} from "./surface-driver";
import { launchOnWorkspace, send, settledAnswer, VISIBLE_TAB, whenReady } from "./thread-driver";

const SIZES = [
  ["wide", 1280, 800],
  ["middle", 900, 700],
  ["narrow", 630, 560],
  ["minimum", 480, 320],
] as const;
type Size = (typeof SIZES)[number];

const STYLES = [
  ["dark", "graphite"],
  ["light", "sandstone"],
] as const;

/** Workspaces of the extra tabs: long folder names, as real projects have. */
const EXTRA_TABS = ["payment-service-gateway-adapters", "frontend-design-system", "infra", "data-pipeline-nightly-jobs", "docs"];

let app: App;
let failedApp: App | undefined;
let releases: Server | undefined;
const report: { run: string; surface: string; findings: string[]; ms: number }[] = [];

beforeAll(async () => {
  ({ app } = await launchOnWorkspace({}, (home, workspace) => {
    mkdirSync(join(workspace, "src", "ui"), { recursive: true });
    writeFileSync(join(workspace, "src", "app.ts"), "export const answer = 42;\n");
    const tabs = [{ id: "tab-1", workspaceDir: workspace }];
    EXTRA_TABS.forEach((name, i) => {
      const dir = join(home.root, name);
      mkdirSync(dir, { recursive: true });
      tabs.push({ id: `tab-${i + 2}`, workspaceDir: dir });
    });
    writeFileSync(join(home.sim, "tabs.json"), JSON.stringify({ nextNumber: tabs.length + 1, activeId: "tab-1", tabs }));
  }));
  await windowSize(app, 1280, 800);
  await waitFor(async () => (await app.driver.findElements(By.css(`${VISIBLE_TAB} .tabbar-tabs [role=tab]`))).length === 1 + EXTRA_TABS.length, {
    timeoutMs: 20_000,
    what: "every tab in the tab bar",
  });
  // Every card a finished turn leaves: reasoning, a read, edits with their diffs, a command
  // and its output, a background job, warnings and a failed turn. The yolo gate runs them
  // without asking; the checks ask for an approval card in their own turn.
  await click(app, `${VISIBLE_TAB} [data-testid="mode-switch"] [data-mode="yolo"]`);
  for (const message of ["reasoning", "read_file README.md", "multi_edit", "run_command echo layout", "run_background sleep 600", "warning", "hard_error"]) {
    await send(app, message);
    await settledAnswer(app, `the answer to ${message}`);
  }
  await click(app, `${VISIBLE_TAB} [data-testid="mode-switch"] [data-mode="review"]`);
}, 180_000);

afterAll(async () => {
  mkdirSync(artifactsDir, { recursive: true });
  const lines = [
    "| Run | Surface | Findings | Check (ms) |",
    "|---|---|---|---|",
    ...report.map((r) => `| ${r.run} | ${r.surface} | ${r.findings.length} | ${r.ms} |`),
  ];
  const found = report.flatMap((r) => r.findings.map((f) => `${r.run} ${r.surface}: ${f}`));
  writeFileSync(join(artifactsDir, "layout-report.md"), [...lines, "", ...found].join("\n") + "\n");
  await app?.close();
  await failedApp?.close();
  releases?.close();
});

/**
 * The narrow and the German runs are the ones to look at: every surface in the dark
 * style, the window's views in the light one (a screenshot costs as much as a check).
 */
function shotsOf(theme: string, size: string, lang: string): "all" | "window" | "none" {
  if (size !== "narrow" && lang !== "de") return "none";
  return theme === "dark" ? "all" : "window";
}

/**
 * The blur behind the settings dialog and the palette moves no box, but under
 * WebDriver (where the window keeps compositing) every frame drawn behind it
 * costs about half a second. It is drawn in the runs whose every surface is
 * kept as a screenshot; the others check the same boxes without it.
 */
async function maskBlur(on: boolean): Promise<void> {
  await app.driver.executeScript(
    `let sheet = document.getElementById("e2e-no-mask-blur");
     if (arguments[0]) { sheet?.remove(); return; }
     if (sheet) return;
     sheet = document.createElement("style");
     sheet.id = "e2e-no-mask-blur";
     sheet.textContent = "* { backdrop-filter: none !important; -webkit-backdrop-filter: none !important; }";
     document.head.appendChild(sheet);`,
    on,
  );
}

/** One run of the sweep: every surface at one size, in one language and style. */
class Run {
  readonly findings: string[] = [];
  constructor(
    readonly name: string,
    /** Screenshots of every surface ("all"), of the whole window's views only ("window"), or none. */
    private readonly shots: "all" | "window" | "none",
    private readonly on: () => App = () => app,
    readonly composerShot = false,
  ) {}

  async check(surface: string, root: string, { ignore = [], shot = true }: { ignore?: readonly string[]; shot?: boolean } = {}): Promise<void> {
    const { driver } = this.on();
    const start = Date.now();
    await settleLayout(driver, root);
    const found = await checkLayout(driver, root, { ignore });
    report.push({ run: this.name, surface, findings: found, ms: Date.now() - start });
    this.findings.push(...found.map((f) => `${surface}: ${f}`));
    const wanted = this.shots === "all" || (this.shots === "window" && (surface === "window" || surface.startsWith("busy")));
    if (wanted && shot) await screenshot(driver, `layout-${this.name}-${surface}`);
    report[report.length - 1].ms = Date.now() - start;
  }
}

/** The thread's own parts: what a jump to the end leaves in view is what is checked. */
async function threadToEnd(): Promise<void> {
  await app.driver.executeScript(
    "const s = document.querySelector(arguments[0] + ' [data-testid=\"thread-scroller\"]'); s.scrollTop = s.scrollHeight;",
    VISIBLE_TAB,
  );
}

const RUN_BUTTON = `${VISIBLE_TAB} [data-testid="shell-approval"] .shell-approval-buttons .cv-btn--primary`;

async function sweep(run: Run): Promise<void> {
  await threadToEnd();
  await blurAll(app);
  // The window as it stands: title bar, tab bar, the thread, the idle composer, the status
  // bar and the side panels the layout shows at this width.
  await run.check("window", VISIBLE_TAB);
  // The composer's hint row at this width is the one people reported: kept to look at.
  if (run.composerShot) await screenshot(app.driver, `layout-composer-${run.name}`);

  // A turn waiting for its shell command's approval: the card and the busy composer.
  await send(app, "run_command echo waiting");
  await waitPresent(app, RUN_BUTTON, "the command's approval");
  await threadToEnd();
  await run.check("busy", VISIBLE_TAB);
  // On the smallest window the card's buttons may lie below the thread's fold: a press
  // from the page itself answers it there too.
  await app.driver.executeScript("document.querySelector(arguments[0]).click()", RUN_BUTTON);
  await waitGone(app, `${VISIBLE_TAB} [data-testid="shell-approval"]`);
  await settledAnswer(app, "the approved command's answer");
  await threadToEnd();

  for (const kind of ["slash", "at"] as const) {
    const popup = await openComposerPopup(app, kind);
    await run.check(`${kind}-popup`, popup);
    await closeComposerPopup(app, popup);
  }
  await run.check("model-menu", await openModelMenu(app));
  await closeWith(app, `${VISIBLE_TAB} [data-testid="model-menu"]`);

  await run.check("title-menu", await openTitleMenu(app));
  await closeWith(app, `${VISIBLE_TAB} .titlebar-menu`);
  await run.check("palette", await openPalette(app));
  await closeWith(app, `${VISIBLE_TAB} [data-testid="palette"]`);
  await run.check("about", await openAbout(app));
  await closeWith(app, ".about-box");

  await run.check("jobs", await openJobsPopover(app));
  await closeWith(app, `${VISIBLE_TAB} [data-testid="jobs-pop"]`);
  await run.check("style-menu", await openStylePicker(app));
  await closeWith(app, `${VISIBLE_TAB} [data-testid="style-picker"]`, STYLE_BUTTON);

  // The side panels, opened by hand where the layout folded them.
  const sidebarFolded = !(await panelShown(app, "sidebar"));
  await togglePanel(app, "sidebar", true);
  await run.check("sidebar", `${VISIBLE_TAB} [data-testid="sidebar"]`);
  const importPopover = await openImportPopover(app);
  await run.check("import", importPopover);
  await press(app, '[data-testid="import-mode-custom"]');
  await waitPresent(app, '[data-testid="import-name"]', "the import's own file fields");
  await run.check("import-custom", importPopover);
  await closeWith(app, '[data-testid="import-popover"]');
  await run.check("workspaces", await openWorkdirSwitcher(app));
  await closeWith(app, '[data-testid="workdir-pop"]', undefined, '[data-testid="workdir-search"]');
  if (sidebarFolded) await togglePanel(app, "sidebar", false);

  const contextFolded = !(await panelShown(app, "context"));
  await togglePanel(app, "context", true);
  for (const tab of ["files", "tools", "memory", "rules"]) {
    await chooseContextTab(app, tab);
    await run.check(`context-${tab}`, `${VISIBLE_TAB} [data-testid="context-panel"]`);
  }
  await chooseContextTab(app, "files");
  if (contextFolded) await togglePanel(app, "context", false);

  for (const page of SETTINGS_PAGES) {
    await run.check(`settings-${page}`, await openSettings(app, page));
  }
  await closeWith(app, `${VISIBLE_TAB} [data-testid="settings-dialog"]`);
}

const APPROVAL = `${VISIBLE_TAB} [data-testid="approval-card"]`;

/**
 * A plan turn: its confirmation card, then the running plan's banner and task card with
 * the checkpoint's card, each answered with its first choice until the plan is done.
 */
async function planTurn(run: Run): Promise<void> {
  await send(app, "plan the release");
  for (const step of ["plan-confirmation", "plan-checkpoint", "plan-revision"]) {
    await waitPresent(app, `${APPROVAL} .cv-btn--primary`, `the ${step} card`);
    await threadToEnd();
    if (step !== "plan-revision") await run.check(`busy-${step}`, VISIBLE_TAB);
    const label = () => app.driver.executeScript<string | null>("return document.querySelector(arguments[0])?.getAttribute('aria-label') ?? null", APPROVAL);
    const before = await label();
    await app.driver.executeScript("document.querySelector(arguments[0]).click()", `${APPROVAL} .cv-btn--primary`);
    await waitFor(async () => (await label()) !== before, { what: `the ${step} card answered` });
  }
  await settledAnswer(app, "the plan to finish");
}

/**
 * The composer between its narrow steps: the window (and with it the composer, the side
 * panels folded) from a little wider than where its rules start down past the last one,
 * where hints must give way whole and in order rather than run under the mode switch.
 */
async function composerSteps(run: Run, height: number): Promise<void> {
  for (let width = 660; width >= 500; width -= 40) {
    await windowSize(app, width, height);
    await run.check(`composer-${width}`, `${VISIBLE_TAB} [data-testid="composer"]`, { shot: false });
  }
}

describe.each(STYLES)("%s style (%s)", (theme, style) => {
  describe.each(LANGUAGES)("in %s", (lang: Language) => {
    beforeAll(async () => {
      await windowSize(app, 1280, 800);
      await chooseStyle(app, style);
      await chooseLanguage(app, lang);
    }, 60_000);

    it.each(SIZES)("%s (%i × %i)", async (size: Size[0], width: number, height: number) => {
      const name = `${theme}-${lang}-${size}`;
      const run = new Run(name, shotsOf(theme, size, lang), undefined, size === "narrow" && lang !== "zh-CN");
      await maskBlur(shotsOf(theme, size, lang) === "all");
      await windowSize(app, width, height);
      try {
        await sweep(run);
        if (size === "narrow") {
          await planTurn(run);
          await composerSteps(run, height);
        }
      } catch (e) {
        await screenshot(app.driver, `layout-${name}-failed`);
        // Whatever the failure left open goes with a reload, so the next run starts clean.
        await app.driver.navigate().refresh();
        await whenReady(app);
        throw e;
      }
      expect(run.findings.join("\n")).toBe("");
    }, 120_000);
  });
});

/**
 * A well-formed minisign signature (four lines, the right lengths) that no key
 * made: the offer is shown from the manifest alone, and the download it would
 * verify never comes.
 */
function unverifiableSignature(): string {
  const line = (bytes: Buffer) => bytes.toString("base64");
  const text = [
    "untrusted comment: signature from minisign secret key",
    line(Buffer.concat([Buffer.from("ED"), Buffer.alloc(72, 7)])),
    "trusted comment: timestamp:0\tfile:veldrane.tar.gz",
    line(Buffer.alloc(64, 9)),
  ].join("\n");
  return Buffer.from(text + "\n").toString("base64");
}

/** A release server on this machine offering a next version whose package is missing. */
async function startReleases(): Promise<string> {
  let base = "";
  releases = createServer((req, res) => {
    if (req.url !== "/latest.json") {
      res.writeHead(404).end();
      return;
    }
    const entry = { url: `${base}/veldrane-99.0.0.tar.gz`, signature: unverifiableSignature() };
    const platforms = Object.fromEntries(["linux-x86_64", "linux-aarch64", "linux-i686", "linux-armv7"].map((p) => [p, entry]));
    res.writeHead(200, { "content-type": "application/json" });
    res.end(JSON.stringify({ version: "99.0.0", notes: "", platforms }));
  });
  await new Promise<void>((resolve) => releases!.listen(0, "127.0.0.1", resolve));
  base = `http://127.0.0.1:${(releases.address() as AddressInfo).port}`;
  return `${base}/latest.json`;
}

const FAILURE = '[data-testid="startup-failure"]';
const OVERLAY = ".update-overlay";

/**
 * The screen of an agent that could not start, with the update offer over it: an app of
 * its own, whose language and style are stored as a restart finds them (its settings
 * cannot be opened without an agent), each applied by a reload, which checks for the
 * update again.
 */
describe("the start-up failure screen and the update offer", () => {
  beforeAll(async () => {
    failedApp = await launchApp({
      cli: join(artifactsDir, "no-such-agent"),
      env: { VELDRANE_UPDATE_ENDPOINTS: await startReleases(), MESA_SHADER_CACHE_DISABLE: "true" },
    });
    await splashDone(failedApp);
  }, 60_000);

  // The checker itself, on a small surface of known faults drawn in the same engine: it
  // must name each of them, and nothing that the design does on purpose.
  it("names overlaps, cut text and controls outside, and passes what is meant", async () => {
    const f = failedApp!;
    await f.driver.executeScript(`
      const fixture = document.createElement("div");
      fixture.id = "layout-fixture";
      fixture.style.cssText = "position: fixed; left: 0; top: 0; width: 400px; height: 300px; font: 14px sans-serif; background: white; z-index: 9999";
      fixture.innerHTML = \`
        <div style="display: flex; width: 200px"><button style="flex: none">First button</button><button style="flex: none; margin-left: -30px">Second</button></div>
        <div style="width: 80px; overflow: hidden; white-space: nowrap">Cut without an ellipsis</div>
        <div style="width: 80px; overflow: hidden; white-space: nowrap; text-overflow: ellipsis">Cut with an ellipsis</div>
        <div style="width: 100px; overflow: hidden"><button style="margin-left: 60px; white-space: nowrap">Pushed out</button></div>
        <div style="width: 80px; overflow-x: auto; white-space: nowrap">A row that scrolls sideways</div>
        <div style="height: 20px; overflow: hidden; display: flex; flex-wrap: wrap; width: 90px; gap: 6px"><span>One hint</span><span>Another hint</span></div>
        <div style="display: flex; flex-direction: column; height: 50px"><input value="Pressed flat" style="height: 28px"><input value="Its neighbour" style="height: 28px"></div>
        <div style="position: relative; height: 30px">Text under a floating badge<span style="position: absolute; left: 0; top: 0">Badge</span></div>\`;
      document.body.appendChild(fixture);`);
    try {
      const found = await checkLayout(f.driver, "#layout-fixture");
      const what = (line: string) => line.replace(/ \[[-\d,]+\]/g, "");
      expect(found.map(what).sort()).toEqual([
        'cut: div > div "Cut without an ellipsis" is cut by div > div without an ellipsis',
        'cut: field div > div > input "Its neighbour" is pressed to 25 px of its 28 px',
        'cut: field div > div > input "Pressed flat" is pressed to 25 px of its 28 px',
        'outside: div > div > button "Pushed out" is cut by div > div',
        'overlap: control div > div > button "First button" and control div > div > button "Second"',
      ]);
    } finally {
      await f.driver.executeScript("document.getElementById('layout-fixture').remove()");
    }
  });

  describe.each(STYLES)("%s style (%s)", (theme, style) => {
    it.each(LANGUAGES)("in %s, at every size, offered and failed", async (lang: Language) => {
      const f = failedApp!;
      await f.driver.executeScript(
        `localStorage.setItem("veldrane.theme", arguments[0]); localStorage.setItem("veldrane.themeStyle", arguments[1]);
         localStorage.setItem("veldrane.lang", arguments[2]); location.reload();`,
        theme,
        style,
        lang,
      );
      await waitFor(
        async () =>
          (await f.driver.executeScript<boolean>(
            "return document.documentElement.lang === arguments[0] && !!document.querySelector(arguments[1]) && !!document.querySelector(arguments[2])",
            lang,
            FAILURE,
            `${OVERLAY}[data-status]`,
          )) === true,
        { timeoutMs: 20_000, what: "the failure screen and the update offer after the reload" },
      );
      const runs: Run[] = [];
      for (const [size, width, height] of SIZES) {
        const run = new Run(`${theme}-${lang}-${size}`, shotsOf(theme, size, lang), () => f);
        runs.push(run);
        await windowSize(f, width, height);
        await run.check("startup-failure", FAILURE);
        await run.check("update-offer", OVERLAY);
      }
      // Install fails to fetch the missing package: the offer tells why and stays. (A copy
      // the updater may not replace offers no Install: that offer was checked above.)
      const install = await f.driver.findElement(By.css(`${OVERLAY} .update-overlay-install`));
      if (!(await install.isEnabled())) {
        expect(runs.flatMap((r) => r.findings).join("\n")).toBe("");
        return;
      }
      await install.click();
      await waitFor(async () => (await f.driver.findElements(By.css(`${OVERLAY}[data-status="error"] .update-overlay-detail`))).length > 0, {
        timeoutMs: 20_000,
        what: "the failed installation in the offer",
      });
      for (const [i, [, width, height]] of SIZES.entries()) {
        await windowSize(f, width, height);
        await runs[i].check("update-failed", OVERLAY);
      }
      expect(runs.flatMap((r) => r.findings).join("\n")).toBe("");
    }, 120_000);
  });
});
