// A look at the app's processes through /proc: who belongs to the app, how
// much memory they hold, and whether they are gone.
import { readdirSync, readFileSync } from "node:fs";

interface ProcInfo {
  pid: number;
  ppid: number;
  name: string;
}

function readProc(pid: number): ProcInfo | null {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
    // The name is in parentheses and may itself hold spaces or parentheses.
    const open = stat.indexOf("(");
    const close = stat.lastIndexOf(")");
    const rest = stat.slice(close + 2).split(" ");
    return { pid, ppid: Number(rest[1]), name: stat.slice(open + 1, close) };
  } catch {
    return null;
  }
}

function allProcesses(): ProcInfo[] {
  const list: ProcInfo[] = [];
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    const info = readProc(Number(entry));
    if (info) list.push(info);
  }
  return list;
}

/** Every process below `pid` (children, grandchildren, ...). */
export function descendants(pid: number): ProcInfo[] {
  const all = allProcesses();
  const found: ProcInfo[] = [];
  const queue = [pid];
  while (queue.length) {
    const parent = queue.shift()!;
    for (const p of all) {
      if (p.ppid === parent) {
        found.push(p);
        queue.push(p.pid);
      }
    }
  }
  return found;
}

export function isAlive(pid: number): boolean {
  const info = readProc(pid);
  if (!info) return false;
  try {
    // A zombie has ended; it only waits for its parent to notice.
    return !/^State:\s+Z/m.test(readFileSync(`/proc/${pid}/status`, "utf8"));
  } catch {
    return false;
  }
}

/** Resident memory of one process in KiB (VmRSS), 0 when it is gone. */
export function residentKiB(pid: number): number {
  try {
    const match = /^VmRSS:\s+(\d+)\s+kB/m.exec(readFileSync(`/proc/${pid}/status`, "utf8"));
    return match ? Number(match[1]) : 0;
  } catch {
    return 0;
  }
}

/**
 * Proportional (Pss: shared pages split among their users) and private
 * (Private_Clean + Private_Dirty: the process's own) memory of one process in
 * KiB, from /proc/<pid>/smaps_rollup; zeros when it is gone.
 */
export function memoryKiB(pid: number): { pss: number; priv: number } {
  try {
    const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, "utf8");
    const field = (name: string) => Number(new RegExp(`^${name}:\\s+(\\d+)\\s+kB`, "m").exec(rollup)?.[1] ?? 0);
    return { pss: field("Pss"), priv: field("Private_Clean") + field("Private_Dirty") };
  } catch {
    return { pss: 0, priv: 0 };
  }
}

/** Proportional memory of one process in KiB (Pss), 0 when it is gone. */
export const proportionalKiB = (pid: number): number => memoryKiB(pid).pss;

/** Memory that is one process's own in KiB (Private_Clean + Private_Dirty), 0 when it is gone. */
export const privateKiB = (pid: number): number => memoryKiB(pid).priv;

/** The web view's content processes below the host `pid`. */
export function webProcesses(pid: number): number[] {
  return descendants(pid)
    .filter((p) => processName(p.pid) === "WebKitWebProces")
    .map((p) => p.pid);
}

export function processName(pid: number): string | null {
  return readProc(pid)?.name ?? null;
}

/**
 * The agent processes of one app, found by the private home it gave the
 * stand-in (a fixture agent that runs the stand-in is found the same way):
 * node processes whose environment holds that VELDRANE_SIM_HOME.
 */
export function agentPids(simHome: string): number[] {
  const pids: number[] = [];
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      if (readProc(Number(entry))?.name !== "node") continue;
      const environ = readFileSync(`/proc/${entry}/environ`, "utf8").split("\0");
      if (environ.includes(`VELDRANE_SIM_HOME=${simHome}`)) pids.push(Number(entry));
    } catch {
      // Gone meanwhile, or not ours to read.
    }
  }
  return pids.filter(isAlive);
}
