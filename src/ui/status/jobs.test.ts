import { describe, expect, it } from "vitest";
import type { JobInfo } from "../../protocol";
import { exitLabel, exitTitle, jobElapsed, jobSubline, jobViews, OUTPUT_TAIL_MAX, runningCount } from "./jobs";

const job = (patch: Partial<JobInfo>): JobInfo => ({
  id: 1,
  command: "npm run dev",
  running: false,
  startedAt: 1000,
  exitCode: null,
  sessionLabel: "desktop-202501310945",
  ...patch,
});

describe("job rows", () => {
  it.each([
    [0, "ok", "exit 0"],
    [1, "exit 1", "exit 1"],
    [137, "exit 137", "exit 137"],
    [null, "exit ?", "exit —"],
  ])("exit code %s reads %s (tooltip %s)", (code, label, title) => {
    expect(exitLabel(code)).toBe(label);
    expect(exitTitle(code)).toBe(title);
  });

  it.each([
    [job({ exitCode: null }), "desktop-202501310945"],
    [job({ exitCode: 0 }), "desktop-202501310945"],
    [job({ exitCode: 2 }), "desktop-202501310945 · exit 2"],
    [job({ spawnError: "ENOENT", exitCode: null }), "desktop-202501310945 · ENOENT"],
    [job({ spawnError: "boom", exitCode: 1 }), "desktop-202501310945 · boom · exit 1"],
    [job({ running: true, exitCode: 3 }), "desktop-202501310945"],
    [job({ sessionLabel: "", exitCode: 4 }), "· exit 4"],
  ])("sub-line of %j", (j, expected) => {
    expect(jobSubline(jobViews([j])[0])).toBe(expected);
  });

  it("times running jobs only, never below zero", () => {
    const [running, ahead, exited] = jobViews([
      job({ id: 1, running: true, startedAt: 1000 }),
      job({ id: 2, running: true, startedAt: 9000 }),
      job({ id: 3, running: false, startedAt: 1000 }),
    ]);
    expect(jobElapsed(running, 126_000)).toBe(125_000);
    expect(jobElapsed(ahead, 5000)).toBe(0);
    expect(jobElapsed(exited, 126_000)).toBeNull();
  });

  it("reads malformed records without failing and keeps row keys unique", () => {
    const items = [
      null,
      "job",
      { id: 7, running: true },
      { id: 7, running: false, command: 42, startedAt: "soon", pid: "12", exitCode: 1.5 },
      { running: true },
    ] as unknown as JobInfo[];
    const views = jobViews(items);
    expect(views.map((v) => v.key)).toEqual(["7", "7@3", "#4"]);
    expect(views[1]).toMatchObject({ command: "42", startedAt: null, pid: null, exitCode: 1.5, sessionLabel: "" });
    expect(views[2].id).toBeNull();
    expect(runningCount(items)).toBe(2);
    expect(runningCount("x" as unknown as JobInfo[])).toBe(0);
    expect(jobViews({} as unknown as JobInfo[])).toEqual([]);
  });

  it("keeps the end of a huge output", () => {
    const output = "a".repeat(3_000_000) + "THE END";
    const [view] = jobViews([job({ outputTail: output })]);
    expect(view.outputTail.length).toBe(OUTPUT_TAIL_MAX + 1);
    expect(view.outputTail.endsWith("THE END")).toBe(true);
    expect(view.outputTail.startsWith("…")).toBe(true);
  });
});
