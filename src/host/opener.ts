// The system opener. Links are opened only when they are http, https or
// mailto addresses; paths must be absolute and exist.
import { invoke } from "./bridge";

export const openUrl = (url: string) => invoke<null>("opener.openUrl", { url });
export const openPath = (path: string) => invoke<null>("opener.openPath", { path });
/** Shows the item selected in the file manager, or opens its folder. */
export const revealItemInDir = (path: string) => invoke<null>("opener.revealItemInDir", { path });
