// The rendering path the app takes for a person on this machine. Under
// WebDriver the app keeps compositing (its screenshots need it), so benches
// that drive it ask for what a person's session would use: software painting
// without a GPU render node, compositing with one. VELDRANE_RENDERING overrides.
import { accessSync, constants, readdirSync } from "node:fs";

export function userRendering(): string {
  if (process.env.VELDRANE_RENDERING) return process.env.VELDRANE_RENDERING;
  try {
    for (const name of readdirSync("/dev/dri")) {
      if (!name.startsWith("renderD")) continue;
      try {
        accessSync(`/dev/dri/${name}`, constants.R_OK | constants.W_OK);
        return "gpu";
      } catch {
        // not this user's
      }
    }
  } catch {
    // no /dev/dri at all
  }
  return "software";
}
