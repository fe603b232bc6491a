// Accessibility of the real window, as the axe-core engine sees it: the
// conversation (an answered turn and a shell command waiting for approval),
// the composer's popups, the command palette and the title bar's menu, in a
// dark and a light style. No serious or critical violation, and every piece
// of content inside a landmark. The full report per surface (every impact)
// is written to e2e/artifacts/a11y-report.md.
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { join } from "node:path";
import { Key } from "selenium-webdriver";
import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { blurAll, press, visible } from "./keys";
import { artifactsDir, waitFor, type App } from "./support";
import { button, composer, launchOnWorkspace, newChat, paintedScreenshot, send, settledAnswer, useTheme, VISIBLE_TAB } from "./thread-driver";

const AXE_SOURCE = readFileSync(createRequire(import.meta.url).resolve("axe-core/axe.min.js"), "utf8");

interface Violation {
  id: string;
  impact: string | null;
  help: string;
  nodes: { target: string; summary: string }[];
}

/** The last run of each surface in each style (a retried test replaces its first run). */
const report = new Map<string, { surface: string; style: string; violations: Violation[] }>();

let app: App;

beforeAll(async () => {
  ({ app } = await launchOnWorkspace());
}, 120_000);

afterAll(async () => {
  mkdirSync(artifactsDir, { recursive: true });
  writeFileSync(join(artifactsDir, "a11y-report.json"), JSON.stringify([...report.values()], null, 2));
  const lines = ["| Surface | Style | Violations (impact × nodes) |", "|---|---|---|"];
  for (const r of report.values()) {
    const found = r.violations.map((v) => `${v.id} (${v.impact} × ${v.nodes.length})`).join(", ") || "none";
    lines.push(`| ${r.surface} | ${r.style} | ${found} |`);
  }
  writeFileSync(join(artifactsDir, "a11y-report.md"), lines.join("\n") + "\n");
  await app?.close();
});

/** Runs axe over the whole document (hidden tabs are skipped by axe itself) and records the result. */
async function audit(surface: string, style: string): Promise<Violation[]> {
  if (!(await app.driver.executeScript<boolean>("return typeof window.axe === 'object'"))) {
    await app.driver.executeScript(AXE_SOURCE);
  }
  const answer = await app.driver.executeAsyncScript<Violation[] | { error: string }>(
    `const done = arguments[arguments.length - 1];
     axe.run(document, { resultTypes: ["violations"] }).then(
       (r) => done(r.violations.map((v) => ({
         id: v.id, impact: v.impact, help: v.help,
         nodes: v.nodes.map((n) => ({ target: n.target.join(" "), summary: n.failureSummary || "" })),
       }))),
       (e) => done({ error: String(e) }));`,
  );
  if (!Array.isArray(answer)) throw new Error(`axe failed: ${answer.error}`);
  report.set(`${surface}|${style}`, { surface, style, violations: answer });
  return answer;
}

function serious(violations: Violation[]): string[] {
  return violations
    .filter((v) => v.impact === "serious" || v.impact === "critical")
    .map((v) => `${v.id}: ${v.help} — ${v.nodes.map((n) => `${n.target} (${n.summary})`).join("; ")}`);
}

const SURFACES = ['[data-testid="palette"]', ".titlebar-menu", '[data-testid="model-menu"]', '[data-testid^="composer-popup-"]'];

/** Whatever an earlier attempt left open is put away, without an Escape that could stop the turn. */
async function putAway(): Promise<void> {
  const field = await composer(app);
  if ((await field.getAttribute("value")) !== "") {
    await field.click();
    await field.sendKeys(Key.chord(Key.CONTROL, "a"), Key.BACK_SPACE);
  }
  const open = () =>
    app.driver.executeScript<boolean>(
      "return arguments[1].some((s) => document.querySelector(arguments[0] + ' ' + s))",
      VISIBLE_TAB,
      SURFACES,
    );
  for (let i = 0; i < 4 && (await open()); i++) await press(app, "Escape");
  await blurAll(app);
}

const landmarks = () =>
  app.driver.executeScript<string[]>(
    `const tab = document.querySelector(arguments[0]);
     const name = (el) => el.getAttribute("aria-label") || "";
     return [
       ...[...tab.querySelectorAll("header")].filter((h) => !h.closest("main")).map(() => "banner"),
       ...[...tab.querySelectorAll("nav")].map((el) => "navigation:" + name(el)),
       ...[...tab.querySelectorAll("main")].map(() => "main"),
       ...[...tab.querySelectorAll("[role=region]")].map((el) => "region:" + name(el)),
       ...[...tab.querySelectorAll("aside")].map((el) => "complementary:" + name(el)),
     ];`,
    VISIBLE_TAB,
  );

describe.each([
  ["dark", "graphite"],
  ["light", "sandstone"],
] as const)("%s style (%s)", (theme, style) => {
  beforeAll(async () => {
    if (theme !== "dark") {
      await useTheme(app, theme, style);
      await newChat(app);
    }
    // One answered turn, then a shell command that waits for its approval.
    await send(app, "reasoning");
    await settledAnswer(app, "the answered turn");
    await send(app, `run_command echo a11y-${theme}`);
    await button(app, '//*[@data-testid="shell-approval"]', "Run");
  }, 60_000);

  beforeEach(putAway, 30_000);

  it("the conversation, with landmarks for every part of the window", async () => {
    await blurAll(app);
    await paintedScreenshot(app, `a11y-${theme}-conversation`);
    const violations = await audit("conversation", style);
    expect(serious(violations)).toEqual([]);
    expect(violations.filter((v) => v.id === "region").flatMap((v) => v.nodes.map((n) => n.target))).toEqual([]);
    // The side panels join these as named landmarks of their own (complementary); axe's region
    // rule above already fails any of their content that sits outside a landmark.
    expect(await landmarks()).toEqual(
      expect.arrayContaining(["banner", "navigation:Tabs", "main", "region:Conversation", "region:Message composer"]),
    );
  });

  it("the composer's popups: slash, @ and the model menu", async () => {
    const field = await composer(app);
    await field.click();
    await field.sendKeys("/");
    await waitFor(async () => (await app.driver.findElements({ css: `${VISIBLE_TAB} [data-testid="composer-popup-slash"]` })).length === 1, {
      what: "the slash popup",
    });
    expect(serious(await audit("slash popup", style))).toEqual([]);
    await field.sendKeys(Key.BACK_SPACE, "@");
    await waitFor(async () => (await app.driver.findElements({ css: `${VISIBLE_TAB} [data-testid="composer-popup-at"] [role=option]` })).length > 0, {
      what: "the @ popup with the workspace's files",
    });
    expect(serious(await audit("@ popup", style))).toEqual([]);
    await field.sendKeys(Key.BACK_SPACE, Key.ESCAPE);

    await (await visible(app, '[data-testid="model-pill"]')).click();
    await waitFor(async () => (await app.driver.findElements({ css: `${VISIBLE_TAB} [data-testid="model-menu"]` })).length === 1, {
      what: "the model menu",
    });
    await paintedScreenshot(app, `a11y-${theme}-model-menu`);
    expect(serious(await audit("model menu", style))).toEqual([]);
    await press(app, "Escape");
  });

  it("the command palette", async () => {
    await blurAll(app);
    await press(app, "ctrl+k");
    await waitFor(async () => (await app.driver.findElements({ css: `${VISIBLE_TAB} [data-testid="palette"]` })).length === 1, {
      what: "the palette",
    });
    await paintedScreenshot(app, `a11y-${theme}-palette`);
    expect(serious(await audit("palette", style))).toEqual([]);
    await press(app, "Escape");
  });

  it("the title bar's menu", async () => {
    await (await visible(app, 'button[aria-label="More"]')).click();
    await waitFor(async () => (await app.driver.findElements({ css: `${VISIBLE_TAB} .titlebar-menu` })).length === 1, {
      what: "the title bar's menu",
    });
    await paintedScreenshot(app, `a11y-${theme}-menu`);
    expect(serious(await audit("title bar menu", style))).toEqual([]);
    await press(app, "Escape");
  });
});
