// The application's identity as the host knows it.
import { invoke } from "./bridge";

export const getName = () => invoke<string>("app.getName");
export const getVersion = () => invoke<string>("app.getVersion");
export const getIdentifier = () => invoke<string>("app.getIdentifier");
export const getBundleType = () => invoke<string | null>("app.getBundleType");
export const getShellVersion = () => invoke<string>("app.getShellVersion");
export const supportsMultipleWindows = () => invoke<boolean>("app.supportsMultipleWindows");
