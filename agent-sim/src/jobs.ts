import type { JobInfo } from "../../src/protocol.ts";
import type { Clock } from "./clock.ts";
import { OutputTail, signalGroup, spawnShell, stopGroup } from "./process-group.ts";

const TAIL_CHARS = 4000;
const STOP_GRACE_MS = 1500;

interface Job {
  info: JobInfo;
  tail: OutputTail;
  /** Calls off the SIGKILL a Stop scheduled. */
  cancelKill?: () => void;
}

/**
 * Background shell jobs of every tab: real processes, each in its own group, listed with
 * their state and the end of their output. `onChange` fires on start and on exit.
 */
export class JobManager {
  private nextId = 1;
  private readonly jobs: Job[] = [];

  constructor(private readonly clock: Clock, private readonly onChange: () => void) {}

  start(command: string, cwd: string, sessionLabel: string): JobInfo {
    const id = this.nextId++;
    const job: Job = {
      info: { id, command, running: true, startedAt: this.clock.now(), exitCode: null, pid: null, sessionLabel },
      tail: new OutputTail(TAIL_CHARS),
    };
    this.jobs.push(job);
    let child: ReturnType<typeof spawnShell>;
    try {
      child = spawnShell(command, cwd);
    } catch (err) {
      job.info = { ...job.info, running: false, spawnError: (err as Error).message };
      this.onChange();
      return job.info;
    }
    job.info = { ...job.info, pid: child.pid ?? null };
    const collect = (c: string) => job.tail.push(c);
    child.stdout!.setEncoding("utf8").on("data", collect);
    child.stderr!.setEncoding("utf8").on("data", collect);
    child.on("error", (err) => {
      job.info = { ...job.info, running: false, spawnError: err.message };
      this.onChange();
    });
    child.on("close", (code) => {
      // A job is over when its shell is: children it left in its group end with it.
      signalGroup(child.pid, "SIGKILL");
      job.cancelKill?.();
      job.info = { ...job.info, running: false, exitCode: code };
      this.onChange();
    });
    this.onChange();
    return job.info;
  }

  list(): JobInfo[] {
    return this.jobs.map((j) => {
      const outputTail = j.tail.value;
      return outputTail ? { ...j.info, outputTail } : { ...j.info };
    });
  }

  /** False when no running job has that id. */
  stop(id: number): boolean {
    const job = this.jobs.find((j) => j.info.id === id);
    if (!job || !job.info.running) return false;
    job.cancelKill?.();
    job.cancelKill = stopGroup(job.info.pid ?? undefined, STOP_GRACE_MS);
    return true;
  }

  stopAll(): number {
    let n = 0;
    for (const job of this.jobs) if (job.info.running && this.stop(job.info.id)) n++;
    return n;
  }

  /** How many jobs still run. */
  get running(): number {
    return this.jobs.filter((j) => j.info.running).length;
  }

  killAll(): void {
    for (const job of this.jobs) if (job.info.running) signalGroup(job.info.pid ?? undefined, "SIGKILL");
  }

  /** At the agent's end: SIGTERM to every running group, SIGKILL to whatever outlives `graceMs`. */
  async shutdown(graceMs: number): Promise<void> {
    const running = this.jobs.filter((j) => j.info.running);
    for (const job of running) signalGroup(job.info.pid ?? undefined, "SIGTERM");
    const deadline = Date.now() + graceMs;
    while (this.running > 0 && Date.now() < deadline) await new Promise((r) => setTimeout(r, 20));
    for (const job of running) signalGroup(job.info.pid ?? undefined, "SIGKILL");
  }
}
