// The page's web process crashing: the window does not stay blank. The host
// loads the page again in a new web process; the agent, which lives in the
// host, is the same one, and the new page asks it to announce its tabs again.
// (WebDriver ends its session when the page crashes, so the new page is seen
// on the wire and on the display, not through the session.)
import { existsSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { agentPids, fixtureCli, screenshotDisplay, waitFor, webProcesses, type App } from "./support";
import { launchOnWorkspace, send, settledAnswer } from "./thread-driver";

let app: App;
const scratch = mkdtempSync(join(tmpdir(), "veldrane-page-recovery-"));
const wire = join(scratch, "wire.jsonl");

beforeAll(async () => {
  ({ app } = await launchOnWorkspace({ VELDRANE_E2E_WIRE: wire }, undefined, `${fixtureCli("wire-tap.mjs")} desktop`));
});

afterAll(async () => {
  await app?.close();
  rmSync(scratch, { recursive: true, force: true });
});

/** How many times the agent was asked to announce its tabs: once per page start. */
function resyncs(): number {
  if (!existsSync(wire)) return 0;
  return readFileSync(wire, "utf8")
    .split("\n")
    .filter((line) => line.includes('"desktop_resync"')).length;
}

describe("a crashed page", () => {
  it("is loaded again in a new web process and meets the same agent", async () => {
    await send(app, "a question before the crash");
    await settledAnswer(app, "the answer before the crash");
    const [web] = webProcesses(app.pid);
    const agents = agentPids(app.home.sim);
    expect(web).toBeGreaterThan(0);
    expect(resyncs()).toBe(1);

    process.kill(web, "SIGKILL");
    await waitFor(() => webProcesses(app.pid).some((pid) => pid !== web), { timeoutMs: 20_000, what: "a new web process" });
    await waitFor(() => resyncs() === 2, { timeoutMs: 20_000, what: "the new page to ask the agent for its tabs" });
    expect(agentPids(app.home.sim)).toEqual(agents);
    // For a person to look at: the window drawn again, past its splash.
    await new Promise((r) => setTimeout(r, 2_500));
    screenshotDisplay("page-recovery-after-crash");

    // The session went with the page; the app still leaves as asked.
    process.kill(app.pid, "SIGTERM");
    await app.exited(15_000);
    expect(agentPids(app.home.sim)).toEqual([]);
  }, 90_000);
});
