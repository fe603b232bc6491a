// Where the end-to-end tests find the app and their files.
import { basename, dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

export const repoRoot = resolve(dirname(fileURLToPath(import.meta.url)), "../..");

/**
 * The host binary under test: build/bin/veldrane-automation (the build made for
 * tests, the only one that takes --automation) unless VELDRANE_BINARY names another.
 */
export const appBinary = resolve(process.env.VELDRANE_BINARY ?? join(repoRoot, "build/bin/veldrane-automation"));

/** The binary's process name as /proc shows it (at most 15 characters). */
export const appProcessName = basename(appBinary).slice(0, 15);

export const fixturesDir = join(repoRoot, "e2e/fixtures");

/** Screenshots and other leftovers worth a look after a run (ignored by git). */
export const artifactsDir = join(repoRoot, "e2e/artifacts");

/** The stand-in agent's command line, as VELDRANE_CLI takes it. */
export const simAgentCli = `node ${join(repoRoot, "agent-sim/dist/index.js")} desktop`;

/** A fixture agent's command line: `node e2e/fixtures/<name>`. */
export const fixtureCli = (name: string) => `node ${join(fixturesDir, name)}`;
