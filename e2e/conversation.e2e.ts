// The conversation view in the real app with the stand-in agent, in a dark
// and a light style: a turn with reasoning, a shell command waiting for
// approval and answered from its own card, an edit shown as a diff, and a
// plan approved and followed in the banner. Screenshots of each land in
// e2e/artifacts/.
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { screenshot, waitFor, type App } from "./support";
import {
  answerCard,
  approvalCard,
  button,
  clickUntilGone,
  count,
  lastText,
  launchOnWorkspace,
  newChat,
  paintedScreenshot,
  scrollThreadToTop,
  send,
  settledAnswer,
  useTheme,
  VISIBLE_TAB,
} from "./thread-driver";

let app: App;
let workspace: string;

beforeAll(async () => {
  ({ app, workspace } = await launchOnWorkspace());
});

afterAll(async () => {
  await app?.close();
});

async function shot<T>(name: string, body: () => Promise<T>): Promise<T> {
  try {
    return await body();
  } catch (e) {
    await screenshot(app.driver, `conversation-${name}-failed`);
    throw e;
  }
}

/** The kind labels of the card frames in the last answer. */
async function lastAnswerCards(): Promise<string[]> {
  return app.driver.executeScript<string[]>(
    `const answers = document.querySelectorAll(arguments[0] + ' [data-kind="assistant"]');
     const last = answers[answers.length - 1];
     return last ? Array.from(last.querySelectorAll(".toolcard-kind"), (k) => k.textContent) : [];`,
    VISIBLE_TAB,
  );
}

describe.each([
  ["dark", "graphite"],
  ["light", "porcelain"],
] as const)("the conversation view, %s theme", (theme, style) => {
  beforeAll(async () => {
    // The first run starts in the default dark style; the light one is chosen as a restart would find it.
    if (theme !== "dark") {
      await useTheme(app, theme, style);
      await newChat(app);
    }
  });

  it("shows a turn with its reasoning card and the answer", () =>
    shot(`${theme}-reasoning`, async () => {
      await send(app, "reasoning");
      const answer = await settledAnswer(app, "the reasoning answer");
      expect(await lastAnswerCards()).toEqual(["reasoning"]);
      // A card first seen finished starts closed (in fast mode the whole turn can land in one frame).
      const head = await button(app, '//*[@data-kind="assistant"][last()]', "reasoning");
      if ((await head.getAttribute("aria-expanded")) === "false") await head.click();
      // The body is drawn once the card has opened.
      await waitFor(
        async () => (await lastText(app, '[data-kind="assistant"] .reasoning-body')).includes("Let me think about what they need."),
        { timeoutMs: 5_000, what: "the reasoning text in its card" },
      );
      expect(await answer.getText()).toContain("Short answer:");
      // Finished: the copy button is there for the answer's text.
      expect(await count(app, 'button[aria-label="Copy this response"]')).toBeGreaterThan(0);
      await paintedScreenshot(app, `conversation-${theme}-reasoning`);
    }));

  it("answers a shell command's approval from its card, and the card shows the output", () =>
    shot(`${theme}-shell`, async () => {
      const marker = `hello-from-${theme}`;
      await send(app, `run_command echo ${marker}`);
      const row = '//*[@data-testid="shell-approval"]';
      await button(app, row, "Run");
      // The same question is also asked by its approval card at the end of the thread.
      expect(await count(app, 'section[aria-label="shell confirmation"]')).toBe(1);
      expect(await lastText(app, ".shell-command-text")).toBe(`echo ${marker}`);
      await paintedScreenshot(app, `conversation-${theme}-shell-await`);

      // Answered from the shell card: both views of the question go at once.
      await clickUntilGone(app, row, "Run");
      expect(await count(app, 'section[aria-label="shell confirmation"]')).toBe(0);
      await settledAnswer(app, "the command's report");
      expect(await lastText(app, ".shell-output")).toContain(marker);
      // The click on Run did not stop the thread following the answer.
      await waitFor(async () => (await count(app, 'button[aria-label="Jump to bottom"]')) === 0, {
        timeoutMs: 3_000,
        what: "the thread to follow the answer after the click on Run",
      });
      expect(await count(app, '.toolcard[data-tone="success"] [aria-label="done"]')).toBeGreaterThan(0);
      await paintedScreenshot(app, `conversation-${theme}-shell-done`);
    }));

  it("shows an edit as a diff, with the file-change summary under the answer", () =>
    shot(`${theme}-diff`, async () => {
      await send(app, "edit_file");
      await settledAnswer(app, "the edit's answer");
      expect(await lastAnswerCards()).toContain("edit");
      expect(await lastText(app, ".toolcard-name")).toBe("veldrane-demo.md");
      expect(await count(app, '.diff-row[data-line="add"]')).toBeGreaterThan(0);
      // The edit really happened in our workspace.
      const file = join(workspace, "veldrane-demo.md");
      expect(existsSync(file) && readFileSync(file, "utf8")).toContain("Reviewed-by: veldrane");
      expect(await lastText(app, '[data-testid="diff-stats"]')).toMatch(/files? changed · \+\d+ \/ −\d+ lines?/);
      await paintedScreenshot(app, `conversation-${theme}-diff`);
    }));

  it("approves a plan and follows it in the banner and the task card", () =>
    shot(`${theme}-plan`, async () => {
      await send(app, "plan the release");
      await answerCard(app, "plan confirmation", "Approve");
      // Two steps run, then the plan stops at its checkpoint: the banner has moved on.
      await button(app, approvalCard("plan checkpoint"), "Continue");
      expect(await lastText(app, ".plan-banner-title")).toBe("Plan running · step 3 / 4 — Run the test suite");
      expect(await lastText(app, ".task-count")).toBe("2/4");
      const states = await app.driver.executeScript<string[]>(
        "return Array.from(document.querySelectorAll(arguments[0] + ' .task-row'), (r) => r.dataset.state);",
        VISIBLE_TAB,
      );
      expect(states).toEqual(["done", "done", "running", "queued"]);
      // (Measured once the view's own smooth scroll at the turn's end has landed.)
      await waitFor(async () => (await count(app, 'button[aria-label="Jump to bottom"]')) === 0, {
        timeoutMs: 3_000,
        what: "the thread to follow the answer to its end",
      });
      await paintedScreenshot(app, `conversation-${theme}-plan-checkpoint`);
      await scrollThreadToTop(app);
      await paintedScreenshot(app, `conversation-${theme}-plan-banner`);

      await answerCard(app, "plan checkpoint", "Continue");
      await answerCard(app, "plan revision", "Approve rewrite");
      await settledAnswer(app, "the plan to finish");
      // The agent cleared its plan at the end: banner and task card are gone.
      expect(await count(app, '[data-testid="plan-banner"]')).toBe(0);
      expect(await lastText(app, '[data-kind="assistant"]')).toContain("All 5 steps are done.");
      await paintedScreenshot(app, `conversation-${theme}-plan-done`);
    }));
});
