// The real app with the stand-in agent in its real mode, talking to a fake
// OpenAI-compatible service on 127.0.0.1 that replays streams of the recorded
// shape: a task that needs a shell command approved and an edit, shown in the
// thread with the command's output and the edit's diff. Screenshots land in
// e2e/artifacts/.
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { afterAll, beforeAll, expect, it } from "vitest";
import { answer, FakeOpenAIServer, toolCalls } from "../agent-sim/test/fixtures/fake-openai-server";
import { screenshot, type App } from "./support";
import { button, clickUntilGone, count, lastText, launchOnWorkspace, paintedScreenshot, send, settledAnswer } from "./thread-driver";

let server: FakeOpenAIServer;
let app: App;
let workspace: string;

beforeAll(async () => {
  server = await FakeOpenAIServer.start();
  ({ app, workspace } = await launchOnWorkspace({ VELDRANE_SIM_SCRIPTED: "0", VELDRANE_SIM_FAST: "0" }, (home) =>
    writeFileSync(join(home.sim, "settings.json"), JSON.stringify({ baseUrl: server.url })),
  ));
});

afterAll(async () => {
  await app?.close();
  await server?.close();
});

it("does a task with an approval and an edit, shown in the thread with the command's output and the diff", async () => {
  try {
    server.enqueue(
      toolCalls([{ name: "run_command", args: { command: "grep -n Fixture README.md" } }], "Let me look at the README first.", {
        reasoning: "The description line is what to change; find the title first.",
      }),
      toolCalls(
        [{ name: "edit_file", args: { path: "README.md", old_string: "A workspace for the conversation tests.\n", new_string: "A workspace for the real-model test.\nEdited by the model.\n" } }],
        "Now the edit.",
      ),
      answer("The README now describes the **real-model** test."),
    );
    await send(app, "Describe this workspace as the real-model test's in the README");

    // The command waits for approval on its shell card; Run answers it.
    const row = '//*[@data-testid="shell-approval"]';
    await button(app, row, "Run");
    expect(await lastText(app, ".shell-command-text")).toBe("grep -n Fixture README.md");
    expect(await count(app, 'section[aria-label="shell confirmation"]')).toBe(1);
    await paintedScreenshot(app, "real-model-approval");
    await clickUntilGone(app, row, "Run");

    await settledAnswer(app, "the task to finish");
    expect(await lastText(app, ".shell-output")).toContain("1:# Fixture");
    expect(await lastText(app, ".toolcard-name")).toBe("README.md");
    expect(await count(app, '.diff-row[data-line="add"]')).toBe(2);
    expect(await count(app, '.diff-row[data-line="rm"]')).toBe(1);
    expect(await lastText(app, '[data-testid="diff-stats"]')).toMatch(/^1 file changed · \+2 \/ −1 line/);
    expect(await lastText(app, '[data-kind="assistant"]')).toContain("The README now describes the real-model test.");
    expect(readFileSync(join(workspace, "README.md"), "utf8")).toBe("# Fixture\n\nA workspace for the real-model test.\nEdited by the model.\n");

    // The model was given the command's output and the edit's result.
    expect(server.requests).toHaveLength(3);
    expect(server.requests[0]!.headers.authorization).toBe("Bearer sk-e2e-dummy-key");
    expect(server.messages(1).at(-1)).toMatchObject({ role: "tool", content: "1:# Fixture\n" });
    expect(server.messages(2).at(-1)).toMatchObject({ role: "tool", content: expect.stringMatching(/^edited README\.md \(1 hunk, \+2 -1\)/) });
    await paintedScreenshot(app, "real-model-done");
  } catch (e) {
    await screenshot(app.driver, "real-model-failed");
    throw e;
  }
});
