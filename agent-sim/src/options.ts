import * as os from "node:os";
import * as path from "node:path";
import { importStoresFor, type ImportStores } from "./session-import.ts";

export interface Options {
  /** The folder that holds every piece of the stand-in's state. */
  home: string;
  /** Deterministic fast mode: fixed clock and ids, no pacing. Always scripted. */
  fast: boolean;
  /** Answers come from the scripted scenarios instead of the model service. */
  scripted: boolean;
  /** A model key to store at start when none is stored yet (lets end-to-end runs start ready). */
  seedApiKey?: string;
  /** Folder of the first tab at the very first start. */
  initialWorkspace: string;
  /** A fixed pause between two streamed tokens, in ms, instead of the usual 15–30 (slows a stream down for tests). */
  tokenPauseMs?: number;
  /** Where other tools' sessions are imported from. */
  importStores: ImportStores;
}

export const USAGE = "usage: index.js desktop [--home <folder>]";

/**
 * Reads the command line and the environment. `desktop` is the only mode; it is accepted
 * anywhere among the arguments so that launchers may add options before or after it.
 */
export function parseOptions(argv: string[], env: NodeJS.ProcessEnv, cwd: string): Options | string {
  let home: string | undefined;
  let sawDesktop = false;
  for (let i = 0; i < argv.length; i++) {
    const arg = argv[i]!;
    if (arg === "desktop") sawDesktop = true;
    else if (arg === "--home") {
      const value = argv[++i];
      if (!value) return `--home needs a folder\n${USAGE}`;
      home = value;
    } else if (arg.startsWith("--home=")) home = arg.slice("--home=".length);
    else return `unknown argument: ${arg}\n${USAGE}`;
  }
  if (!sawDesktop) return `only the desktop mode is supported\n${USAGE}`;
  home ??= env.VELDRANE_SIM_HOME || defaultHome(env);
  const fast = env.VELDRANE_SIM_FAST === "1";
  return {
    home: path.resolve(cwd, home),
    fast,
    scripted: fast || env.VELDRANE_SIM_SCRIPTED === "1",
    seedApiKey: env.VELDRANE_SIM_API_KEY?.trim() || undefined,
    initialWorkspace: cwd,
    tokenPauseMs: tokenPause(env.VELDRANE_SIM_TOKEN_PAUSE_MS),
    importStores: importStoresFor(env, fast),
  };
}

function tokenPause(value: string | undefined): number | undefined {
  if (!value) return undefined;
  const ms = Number(value);
  return Number.isInteger(ms) && ms >= 0 && ms <= 60_000 ? ms : undefined;
}

function defaultHome(env: NodeJS.ProcessEnv): string {
  const base = env.XDG_DATA_HOME || path.join(os.homedir(), ".local", "share");
  return path.join(base, "veldrane-sim");
}
