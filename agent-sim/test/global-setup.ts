import { build } from "esbuild";
import * as path from "node:path";
import { fileURLToPath } from "node:url";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");

/** Builds the agent bundle the tests spawn, with the options of `npm run build:agent`. */
export default async function setup(): Promise<void> {
  await build({
    entryPoints: [path.join(root, "agent-sim/src/index.ts")],
    bundle: true,
    platform: "node",
    target: "node20",
    format: "esm",
    outfile: path.join(root, "agent-sim/dist/index.js"),
    logLevel: "warning",
    // Bundled CommonJS packages (the MCP SDK's process spawner) require Node's own modules.
    banner: { js: "import { createRequire as __veldraneRequire } from 'node:module'; const require = __veldraneRequire(import.meta.url);" },
  });
}
