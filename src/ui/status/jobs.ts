// The rules of the jobs popover: which jobs run, what an exited job's code
// reads as, what its sub-line says. The records come from the agent as they
// are, so anything missing or of the wrong kind gets a plain fallback here.
import type { JobInfo } from "../../protocol";

/** Output beyond this many characters is cut at the front: the end is what matters. */
export const OUTPUT_TAIL_MAX = 16_000;

/** A job as the popover draws it. */
export interface JobView {
  /** Unique among the listed jobs, also when the agent repeats an id. */
  key: string;
  id: number | null;
  command: string;
  running: boolean;
  startedAt: number | null;
  exitCode: number | null;
  pid: number | null;
  sessionLabel: string;
  spawnError: string;
  outputTail: string;
}

const num = (value: unknown): number | null => (typeof value === "number" && Number.isFinite(value) ? value : null);
const text = (value: unknown): string => (typeof value === "string" ? value : value == null ? "" : String(value));

function tail(value: unknown): string {
  const output = text(value);
  return output.length > OUTPUT_TAIL_MAX ? `…${output.slice(-OUTPUT_TAIL_MAX)}` : output;
}

/** The agent's jobs in its order, each readable whatever the agent left out. */
export function jobViews(jobs: readonly JobInfo[]): JobView[] {
  const seen = new Set<string>();
  const views: JobView[] = [];
  (Array.isArray(jobs) ? jobs : []).forEach((job, index) => {
    if (typeof job !== "object" || job === null) return;
    const id = num(job.id);
    let key = id === null ? `#${index}` : String(id);
    if (seen.has(key)) key = `${key}@${index}`;
    seen.add(key);
    views.push({
      key,
      id,
      command: text(job.command),
      running: job.running === true,
      startedAt: num(job.startedAt),
      exitCode: num(job.exitCode),
      pid: num(job.pid),
      sessionLabel: text(job.sessionLabel),
      spawnError: text(job.spawnError),
      outputTail: tail(job.outputTail),
    });
  });
  return views;
}

/** How many jobs run, for the status bar's count; a malformed list counts none. */
export function runningCount(jobs: readonly JobInfo[]): number {
  if (!Array.isArray(jobs)) return 0;
  return jobs.reduce((n, job) => (typeof job === "object" && job !== null && job.running === true ? n + 1 : n), 0);
}

/** "ok" for a clean exit, else "exit" and the code ("exit ?" when unknown). */
export function exitLabel(exitCode: number | null): string {
  if (exitCode === 0) return "ok";
  return `exit ${exitCode ?? "?"}`;
}

/** The exit label's tooltip: the code, or a dash when none is known. */
export function exitTitle(exitCode: number | null): string {
  return `exit ${exitCode ?? "—"}`;
}

/** The session label, then the spawn error, then a failing exit code, joined by "· ". */
export function jobSubline(job: JobView): string {
  const parts = [job.sessionLabel];
  if (job.spawnError) parts.push(`· ${job.spawnError}`);
  if (!job.running && job.exitCode !== null && job.exitCode !== 0) parts.push(`· exit ${job.exitCode}`);
  return parts.filter((p) => p !== "").join(" ");
}

/** A running job's age; an exited job has no end time, so none. */
export function jobElapsed(job: JobView, now: number): number | null {
  if (!job.running || job.startedAt === null) return null;
  return Math.max(0, now - job.startedAt);
}
