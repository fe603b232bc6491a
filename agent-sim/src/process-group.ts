import { spawn, type ChildProcess } from "node:child_process";

/**
 * Shell commands run in their own process group (detached), so stopping one ends everything
 * it started — a pipeline, a `sleep` in a loop — and not just the shell.
 */
export function spawnShell(command: string, cwd: string): ChildProcess {
  return spawn("/bin/sh", ["-c", command], {
    cwd,
    detached: true,
    stdio: ["ignore", "pipe", "pipe"],
    env: { ...process.env, VELDRANE_SIM_API_KEY: undefined },
  });
}

/** Signals a whole group; a group that is already gone is fine. */
export function signalGroup(pid: number | undefined, signal: NodeJS.Signals): void {
  if (!pid) return;
  try {
    process.kill(-pid, signal);
  } catch {
    /* ESRCH: nothing left to stop */
  }
}

export function groupAlive(pid: number | undefined): boolean {
  if (!pid) return false;
  try {
    process.kill(-pid, 0);
    return true;
  } catch {
    return false;
  }
}

/**
 * SIGTERM first, SIGKILL for whatever ignores it after `graceMs`. Answers a function that
 * calls the SIGKILL off: once the group is known to be gone, its id may be reused.
 */
export function stopGroup(pid: number | undefined, graceMs: number): () => void {
  signalGroup(pid, "SIGTERM");
  if (!groupAlive(pid)) return () => {};
  const timer = setTimeout(() => signalGroup(pid, "SIGKILL"), graceMs);
  timer.unref();
  return () => clearTimeout(timer);
}

/** Keeps the last `max` characters of a growing output. */
export class OutputTail {
  private text = "";
  constructor(private readonly max: number) {}

  push(chunk: string): void {
    this.text += chunk;
    if (this.text.length > this.max * 2) this.text = this.text.slice(-this.max);
  }

  get value(): string {
    return this.text.length > this.max ? this.text.slice(-this.max) : this.text;
  }

  get truncated(): boolean {
    return this.text.length > this.max;
  }
}
