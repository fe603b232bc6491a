// The web process on the software path (no GPU) gives a long answer's memory
// back by itself once the answer is let go: past a footprint threshold the
// engine drops its caches, its compiled code and its allocator's free pages.
// The page must live on through that: same process, same page, still working.
// (How much comes back is printed by bench/long-answers.ts.)
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { webProcesses, type App } from "./support";
import { count, launchOnWorkspace, newChat, send, settledAnswer } from "./thread-driver";

let app: App;

beforeAll(async () => {
  ({ app } = await launchOnWorkspace({ VELDRANE_RENDERING: "software" }));
});

afterAll(async () => {
  await app?.close();
});

const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));

describe("memory given back on the software path", () => {
  it("keeps its web process and a working page after a long answer is let go", async () => {
    await send(app, "long_rich");
    await settledAnswer(app, "the long answer drawn whole");
    const web = webProcesses(app.pid);
    expect(web).toHaveLength(1);

    await newChat(app);
    // The engine looks at the footprint every ten seconds: two looks.
    await sleep(25_000);

    expect(webProcesses(app.pid)).toEqual(web);
    await send(app, "hello");
    await settledAnswer(app, "an answer after the memory was given back");
    expect(await count(app, '[data-testid="message"][data-kind="assistant"]')).toBe(1);
  }, 120_000);
});
