// Everything an end-to-end test needs to drive the real app.
export { launchApp, makeAppHome, appCapabilities, type App, type AppHome, type LaunchOptions } from "./app";
export { hostCall, hostInvoke, inPage, installRecorder, recorded, recordedCount, clearRecorded, waitForEvent } from "./host";
export { screenshot, screenshotDisplay } from "./screenshot";
export { waitFor } from "./wait";
export { splashDone } from "./splash";
export { appBinary, fixtureCli, fixturesDir, repoRoot, simAgentCli, artifactsDir } from "./paths";
export { agentPids, descendants, isAlive, memoryKiB, privateKiB, proportionalKiB, residentKiB, webProcesses } from "./processes";
export { chooseInFileDialog, cancelFileDialog } from "./file-dialog";
