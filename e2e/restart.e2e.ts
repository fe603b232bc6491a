// The agent dying or hanging under the real app: killed mid-stream it comes
// back by itself with the conversation, the interrupted answer marked and a
// draft typed meanwhile intact; an agent that dies at once on every start is
// tried a few times and then waits for the Restart button with its last error
// lines; a stopped (SIGSTOP) agent is noticed by the stall bar and replaced by
// its Restart button. Screenshots land in e2e/artifacts/.
import { mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { By, Key } from "selenium-webdriver";
import { afterAll, afterEach, describe, expect, it } from "vitest";
import { agentPids, fixtureCli, installRecorder, isAlive, recordedCount, screenshot, waitFor, type App } from "./support";
import {
  clickStill,
  composer,
  launchOnWorkspace,
  paintedScreenshot,
  send,
  settledAnswer,
  useTheme,
  VISIBLE_TAB,
} from "./thread-driver";

// A slow stand-in: the long answer takes about 20 s, so it is still streaming when the agent goes.
const SLOW = { VELDRANE_SIM_FAST: "0", VELDRANE_SIM_TOKEN_PAUSE_MS: "60" };
const DRAFT = "typed while the agent was down";

let app: App | undefined;
const scratch = mkdtempSync(join(tmpdir(), "veldrane-restart-"));
// The controlled agent's files (see the fixture); a failed try must not leave them for the next.
const hold = join(scratch, "hold");
const broken = join(scratch, "broken");

afterEach(async () => {
  await app?.close();
  app = undefined;
  rmSync(hold, { force: true });
  rmSync(broken, { force: true });
});

afterAll(() => rmSync(scratch, { recursive: true, force: true }));

async function shot<T>(name: string, body: () => Promise<T>): Promise<T> {
  try {
    return await body();
  } catch (e) {
    if (app) await screenshot(app.driver, `restart-${name}-failed`);
    throw e;
  }
}

/** The kind of the agent notice above the composer, "" when there is none. */
async function barKind(a: App): Promise<string> {
  const bars = await a.driver.findElements(By.css(`${VISIBLE_TAB} [data-testid="agent-bar"]`));
  return bars.length === 0 ? "" : ((await bars[0].getAttribute("data-kind")) ?? "");
}

async function barText(a: App): Promise<string> {
  return a.driver.findElement(By.css(`${VISIBLE_TAB} [data-testid="agent-bar"]`)).getText();
}

/** Each thread item's kind and text, in order. */
async function items(a: App): Promise<{ kind: string; text: string }[]> {
  return a.driver.executeScript(
    `return Array.from(document.querySelectorAll(arguments[0] + ' [data-testid="message"]'),
       (m) => ({ kind: m.dataset.kind, text: m.textContent }));`,
    VISIBLE_TAB,
  );
}

/** The interrupted mark's Retry can be pressed: a new agent is ready for the tab and it is idle. */
async function retryReady(a: App): Promise<boolean> {
  const retry = await a.driver.findElements(By.css(`${VISIBLE_TAB} [data-testid="interrupted-retry"]`));
  return retry.length > 0 && (await retry[0].isEnabled());
}

/** The one running agent of the app. */
async function theAgent(a: App, not?: number): Promise<number> {
  let pid = 0;
  await waitFor(
    () => {
      const pids = agentPids(a.home.sim).filter((p) => p !== not);
      pid = pids.length === 1 ? pids[0] : 0;
      return pid !== 0;
    },
    { timeoutMs: 15_000, what: "one running agent" },
  );
  return pid;
}

/** The user messages of the saved session that holds `first`, in order. */
function savedRequests(simHome: string, first: string): string[] {
  const root = join(simHome, "sessions");
  for (const folder of readdirSync(root)) {
    for (const file of readdirSync(join(root, folder))) {
      const users = readFileSync(join(root, folder, file), "utf8")
        .split("\n")
        .filter((line) => line.trim() !== "")
        .map((line) => JSON.parse(line) as { kind: string; text?: string })
        .filter((entry) => entry.kind === "user")
        .map((entry) => entry.text);
      if (users[0] === first) return users as string[];
    }
  }
  return [];
}

async function streamingLongAnswer(a: App): Promise<void> {
  await send(a, "long");
  await waitFor(
    async () => {
      const list = await items(a);
      const last = list[list.length - 1];
      return last?.kind === "assistant" && last.text.length > 1500;
    },
    { timeoutMs: 30_000, what: "the long answer to be streaming" },
  );
}

/** The stand-in under a test's control through files (see the fixture). */
const controlled = `${fixtureCli("controlled-agent.mjs")} desktop`;

describe("an agent killed mid-stream", () => {
  it("comes back by itself with the conversation, the interrupted answer marked and the draft typed meanwhile", async () => {
    ({ app } = await launchOnWorkspace({ ...SLOW, VELDRANE_E2E_HOLD: hold }, undefined, controlled));
    const a = app;
    await shot("killed", async () => {
      await send(a, "hello");
      await settledAnswer(a, "the first answer");
      const before = await items(a);
      await streamingLongAnswer(a);
      const killed = await theAgent(a);
      // The next agent waits until the draft is typed: the outage lasts as long as the test needs.
      writeFileSync(hold, "");
      process.kill(killed, "SIGKILL");

      await waitFor(async () => (await barKind(a)) === "restarting", { timeoutMs: 5000, what: "the restart notice" });
      const input = await composer(a);
      await input.sendKeys(DRAFT);
      expect(await input.getAttribute("value")).toBe(DRAFT);
      expect(await barText(a)).toMatch(/^The agent stopped\. Restarting it \(try 1 of 3\)…\s*Restart agent$/);
      await paintedScreenshot(a, "restart-outage-dark");

      const releasedAt = Date.now();
      rmSync(hold);
      await waitFor(async () => (await barKind(a)) === "" && (await retryReady(a)), {
        timeoutMs: 15_000,
        what: "the tab to take requests again",
      });
      console.log(`[restart] the tab took requests again ${Date.now() - releasedAt} ms after the new agent could start`);
      expect(await theAgent(a, killed)).not.toBe(killed);
      expect(await input.getAttribute("value")).toBe(DRAFT);
      const after = await items(a);
      expect(after.map((i) => i.kind)).toEqual(["user", "assistant", "user", "assistant", "interrupted", "error"]);
      // The earlier turn is untouched; the interrupted answer keeps what had arrived.
      expect(after.slice(0, 2)).toEqual(before);
      expect(after[3].text.length).toBeGreaterThan(1500);
      expect(after[4].text).toContain("Interrupted: the agent stopped before this answer was finished.");
      expect(after[5].text).toMatch(/veldrane exited \(code -?\d+\)/);
      await paintedScreenshot(a, "restart-back-dark");

      // The draft goes out as the next message, answered by the new agent in the same saved session.
      await input.sendKeys(Key.ENTER);
      await waitFor(async () => (await input.getAttribute("value")) === "", { what: "the draft to be sent" });
      await settledAnswer(a, "the answer after the restart");
      const next = await items(a);
      expect(next.slice(6).map((i) => i.kind)).toEqual(["user", "assistant"]);
      expect(next[6].text).toBe(DRAFT);
      expect(next[7].text.length).toBeGreaterThan(0);
      expect(savedRequests(a.home.sim, "hello")).toEqual(["hello", "long", DRAFT]);

      // Retry sends the interrupted request again.
      await clickStill(a, '//*[@data-kind="interrupted"]', "Retry");
      await waitFor(async () => (await items(a)).some((i, n) => n > 7 && i.kind === "user" && i.text === "long"), {
        what: "the interrupted request to be sent again",
      });
      expect((await items(a))[4].text).toContain("Sent again");
    });
  });
});

describe("an agent that dies at once on every start", () => {
  it("is tried a few times, then waits for Restart with its last error lines; Restart brings it back once it is repaired", async () => {
    ({ app } = await launchOnWorkspace({ VELDRANE_E2E_BROKEN: broken }, undefined, controlled));
    const a = app;
    await shot("crash-loop", async () => {
      await send(a, "hello");
      await settledAnswer(a, "the first answer");
      await installRecorder(a.driver, ["rpc:exit"]);
      writeFileSync(broken, "");
      process.kill(await theAgent(a), "SIGKILL");

      await waitFor(async () => (await barKind(a)) === "stopped", { timeoutMs: 40_000, what: "the agent to be given up on" });
      // The kill and the guard's three tries, each ending at once.
      expect(await recordedCount(a.driver, "rpc:exit")).toBe(4);
      const text = await barText(a);
      expect(text).toContain("The agent keeps stopping, so it is no longer restarted by itself.");
      const details = await a.driver.findElement(By.css(`${VISIBLE_TAB} [data-testid="agent-bar-details"]`)).getText();
      expect(details.split("\n")).toEqual([
        "veldrane exited (code 1)",
        "veldrane-sim: reading settings",
        "Error: settings.json is not valid JSON (line 3, column 7)",
      ]);
      expect(agentPids(a.home.sim)).toEqual([]);
      await paintedScreenshot(a, "restart-stopped-dark");

      rmSync(broken);
      await clickStill(a, '//*[@data-testid="agent-bar"]', "Restart agent");
      await waitFor(async () => (await barKind(a)) === "", { timeoutMs: 15_000, what: "the repaired agent to take the tab" });
      await send(a, "are you back?");
      await settledAnswer(a, "the answer of the repaired agent");
      expect((await items(a)).map((i) => i.kind)).toEqual(["user", "assistant", "error", "user", "assistant"]);
    });
  });
});

describe("an agent that stops answering", () => {
  it("is noticed by the stall bar after the stall limit, and Restart agent replaces it", async () => {
    ({ app } = await launchOnWorkspace(SLOW));
    const a = app;
    await shot("stall", async () => {
      await useTheme(a, "light", "porcelain");
      // The test's stall limit: two seconds instead of two minutes.
      await a.driver.executeScript("localStorage.setItem('veldrane.stallSeconds', '2')");
      await streamingLongAnswer(a);
      const stopped = await theAgent(a);
      process.kill(stopped, "SIGSTOP");
      try {
        await waitFor(async () => (await barKind(a)) === "stalled", { timeoutMs: 10_000, what: "the stall bar" });
        expect(await barText(a)).toMatch(/^No reply from the agent for \d+ s\s*Stop\s*Restart agent$/);
        await paintedScreenshot(a, "restart-stall-light");

        await clickStill(a, '//*[@data-testid="agent-bar"]', "Restart agent");
        // The host's stop procedure: input closed, three seconds' grace, then the forced stop.
        await waitFor(async () => (await barKind(a)) === "" && !isAlive(stopped), {
          timeoutMs: 20_000,
          what: "a new agent in place of the stopped one",
        });
        expect(await theAgent(a, stopped)).not.toBe(stopped);
        const kinds = await items(a);
        expect(kinds.map((i) => i.kind)).toEqual(["user", "assistant", "interrupted"]);
        expect(kinds[2].text).toContain("Interrupted: the agent was restarted before this answer was finished.");
        await paintedScreenshot(a, "restart-after-stall-light");

        await send(a, "hello again");
        await settledAnswer(a, "the answer of the new agent");
      } finally {
        if (isAlive(stopped)) process.kill(stopped, "SIGCONT");
      }
    });
  });
});
