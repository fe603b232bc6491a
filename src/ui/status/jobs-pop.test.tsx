import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { setLang } from "../../i18n";
import type { JobInfo } from "../../protocol";
import { JOBS_CLOCK_MS, JobsPop } from "./jobs-pop";

const NOW = Date.UTC(2025, 0, 31, 10, 0, 0);

beforeAll(() => setLang("en"));
beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(NOW);
});
afterEach(() => vi.useRealTimers());

const job = (patch: Partial<JobInfo>): JobInfo => ({
  id: 1,
  command: "npm run dev",
  running: true,
  startedAt: NOW - 125_000,
  exitCode: null,
  pid: 4242,
  sessionLabel: "desktop-202501310945",
  ...patch,
});

function renderPop(jobs: JobInfo[]) {
  const handlers = { onClose: vi.fn(), onStop: vi.fn(), onStopAll: vi.fn() };
  const view = render(<JobsPop jobs={jobs} {...handlers} />);
  return { ...handlers, ...view };
}

const rows = () => screen.queryAllByTestId("job-row");

describe("JobsPop", () => {
  it("says so when there are no jobs, with no Stop all and no group headings", () => {
    renderPop([]);
    expect(screen.getByText("No background jobs in this workspace yet.")).toBeTruthy();
    expect(screen.queryByText("Stop all")).toBeNull();
    expect(document.querySelectorAll(".jobs-group")).toHaveLength(0);
  });

  it("lists running jobs before exited ones, each group in the agent's order, with its counts", () => {
    renderPop([
      job({ id: 1, running: false, exitCode: 0, command: "make" }),
      job({ id: 2, command: "npm run dev" }),
      job({ id: 3, running: false, exitCode: null, command: "sleep 9" }),
      job({ id: 4, command: "tail -f log" }),
      job({ id: 5, running: false, exitCode: 2, command: "false" }),
    ]);
    expect(rows().map((r) => r.dataset.jobId)).toEqual(["2", "4", "1", "3", "5"]);
    expect(screen.getByRole("dialog").querySelector(".jobs-counts")!.textContent).toBe("2 running · 3 exited");
    const exited = document.querySelector('[data-group="exited"]') as HTMLElement;
    expect(within(exited).getAllByTitle(/^exit /).map((e) => [e.textContent, e.title])).toEqual([
      ["ok", "exit 0"],
      ["exit ?", "exit —"],
      ["exit 2", "exit 2"],
    ]);
    expect(rows()[4].textContent).toContain("desktop-202501310945 · exit 2");
    expect(rows()[3].textContent).not.toContain("· exit");
    expect(document.querySelector(".jobs-foot")!.textContent).toContain("running 2 · exited 3");
  });

  it("Stop sends the job's id without opening the row; Stop all stops every job", () => {
    const { onStop, onStopAll } = renderPop([job({ id: 7 }), job({ id: 8 })]);
    const stop = within(rows()[0]).getByRole("button", { name: "Stop" });
    expect(stop.title).toBe("Stop this job");
    fireEvent.click(stop);
    expect(onStop).toHaveBeenCalledWith(7);
    expect(screen.queryByTestId("job-details")).toBeNull();
    // Pressed once, it waits for the agent before it can be pressed again.
    expect((stop as HTMLButtonElement).disabled).toBe(true);
    act(() => vi.advanceTimersByTime(5000 + JOBS_CLOCK_MS));
    expect((stop as HTMLButtonElement).disabled).toBe(false);
    const all = screen.getByRole("button", { name: "Stop all" });
    expect(all.title).toBe("Send SIGTERM to every running job");
    fireEvent.click(all);
    expect(onStopAll).toHaveBeenCalledTimes(1);
  });

  it("opens a row's details on a click, and running clocks advance while open", () => {
    renderPop([job({ id: 3, outputTail: "tick 1\ntick 2\n" }), job({ id: 4, running: false, exitCode: 1, pid: null })]);
    const [running, exited] = rows();
    expect(running.querySelector(".job-row-time")!.textContent).toBe("2m5s");
    expect(exited.querySelector(".job-row-time")!.textContent).toBe("—");
    fireEvent.click(within(running).getByRole("button", { expanded: false }));
    const details = within(running).getByTestId("job-details");
    expect(Array.from(details.querySelectorAll("dt, dd"), (e) => e.textContent)).toEqual([
      "job_id",
      "3",
      "pid",
      "4242",
      "elapsed",
      "2m5s",
    ]);
    expect(details.querySelector("pre")!.textContent).toBe("tick 1\ntick 2\n");
    act(() => vi.advanceTimersByTime(2 * JOBS_CLOCK_MS));
    expect(running.querySelector(".job-row-time")!.textContent).toBe("2m6s");

    fireEvent.click(within(exited).getByRole("button", { expanded: false }));
    const exitedDetails = within(exited).getByTestId("job-details");
    expect(exitedDetails.querySelectorAll("dd")[1].textContent).toBe("—");
    expect(exitedDetails.querySelector("pre")).toBeNull();
  });

  it("closes on Escape and on the mask", () => {
    const { onClose } = renderPop([]);
    fireEvent.keyDown(window, { key: "Escape" });
    expect(onClose).toHaveBeenCalledTimes(1);
    fireEvent.click(screen.getByTestId("jobs-mask"));
    expect(onClose).toHaveBeenCalledTimes(2);
  });

  it("a job that ended while its Stop was pressed moves to the exited group", () => {
    const { rerender, onStop, onClose, onStopAll } = renderPop([job({ id: 9 })]);
    fireEvent.click(screen.getByRole("button", { name: "Stop" }));
    rerender(<JobsPop jobs={[job({ id: 9, running: false, exitCode: 143 })]} onStop={onStop} onClose={onClose} onStopAll={onStopAll} />);
    expect(screen.queryByRole("button", { name: "Stop" })).toBeNull();
    expect(rows()[0].textContent).toContain("exit 143");
    expect(screen.queryByText("Stop all")).toBeNull();
  });
});
