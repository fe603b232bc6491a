import { OutputTail, groupAlive, signalGroup, spawnShell, stopGroup } from "./process-group.ts";

export interface ShellOutcome {
  output: string;
  exitCode: number | null;
  ok: boolean;
}

const MAX_OUTPUT_CHARS = 64 * 1024;
export const COMMAND_TIMEOUT_MS = 120_000;

/** Foreground commands still running, so shutdown can end them with the agent. */
const live = new Set<number>();

/**
 * Runs one foreground command with /bin/sh in `cwd` and collects its output (standard output
 * and error interleaved, as a terminal shows them). Aborting or timing out ends the whole group.
 */
export function runShellCommand(command: string, cwd: string, signal: AbortSignal, timeoutMs = COMMAND_TIMEOUT_MS): Promise<ShellOutcome> {
  return new Promise((resolve) => {
    const tail = new OutputTail(MAX_OUTPUT_CHARS);
    let note = "";
    let child: ReturnType<typeof spawnShell>;
    try {
      child = spawnShell(command, cwd);
    } catch (err) {
      resolve({ output: `failed to start: ${(err as Error).message}`, exitCode: null, ok: false });
      return;
    }
    const pid = child.pid;
    if (pid) live.add(pid);
    child.stdout!.setEncoding("utf8").on("data", (c: string) => tail.push(c));
    child.stderr!.setEncoding("utf8").on("data", (c: string) => tail.push(c));
    const stop = (why: string) => {
      note = why;
      stopGroup(pid, 1000);
    };
    const onAbort = () => stop("aborted");
    signal.addEventListener("abort", onAbort, { once: true });
    const timer = setTimeout(() => stop(`timed out after ${Math.round(timeoutMs / 1000)} s`), timeoutMs);
    child.on("error", (err) => {
      tail.push(`failed to start: ${err.message}\n`);
    });
    child.on("close", (code, sig) => {
      clearTimeout(timer);
      signal.removeEventListener("abort", onAbort);
      // Whatever the shell left behind in its group goes with it.
      if (groupAlive(pid)) signalGroup(pid, "SIGKILL");
      if (pid) live.delete(pid);
      let output = (tail.truncated ? "…(earlier output cut)\n" : "") + tail.value;
      if (note) output += `${output && !output.endsWith("\n") ? "\n" : ""}[${note}]`;
      else if (code !== 0) output += `${output && !output.endsWith("\n") ? "\n" : ""}[exit code ${code ?? sig}]`;
      resolve({ output, exitCode: code, ok: code === 0 && !note });
    });
  });
}

export function killForegroundCommands(): void {
  for (const pid of live) signalGroup(pid, "SIGKILL");
  live.clear();
}
