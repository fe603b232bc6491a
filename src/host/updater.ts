// Application updates. This build has no updater: every operation fails with
// "updater not available in this build".
import { invoke } from "./bridge";

export interface Update {
  version: string;
  currentVersion: string;
}

/** The newer release, or null when the running one is the newest. */
export const check = () => invoke<Update | null>("updater.check");
export const download = () => invoke<null>("updater.download");
export const install = () => invoke<null>("updater.install");
export const downloadAndInstall = () => invoke<null>("updater.downloadAndInstall");
