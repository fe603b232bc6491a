// Restarting the application (after an update). The agent is stopped first;
// on success the promise never settles, because the process is replaced.
import { invoke } from "./bridge";

export const relaunch = () => invoke<never>("process.relaunch");
