// Application updates: the host checks the release manifests, downloads and
// verifies the package, installs it over this copy; restarting is the process
// facility's (./process). Download progress comes as host events.
import { invoke, listen } from "./bridge";

/**
 * Who installs an update of this copy: "self" (the updater replaces it),
 * "system" (the system package manager installed it: update it there) or
 * "none" (a build run from its build folder cannot replace itself).
 */
export type InstallMode = "self" | "system" | "none";

export interface Update {
  version: string;
  currentVersion: string;
  date?: string | null;
  body?: string | null;
  install?: InstallMode;
}

/** Started (with the length, when the server announced it), then Progress per chunk, then Finished. */
export type DownloadEvent =
  | { event: "Started"; data: { contentLength: number | null } }
  | { event: "Progress"; data: { chunkLength: number } }
  | { event: "Finished" };

export const PROGRESS_EVENT = "updater:progress";

/** The newer release, or null when the running one is the newest. */
export const check = () => invoke<Update | null>("updater.check");
export const download = () => invoke<null>("updater.download");
export const install = () => invoke<null>("updater.install");

/** Downloads, verifies and installs the release the last check found, reporting progress. */
export async function downloadAndInstall(onEvent: (event: DownloadEvent) => void): Promise<void> {
  const unlisten = await listen<DownloadEvent>(PROGRESS_EVENT, onEvent);
  try {
    await invoke<null>("updater.downloadAndInstall");
  } finally {
    unlisten();
  }
}
