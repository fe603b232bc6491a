// Where the project lives. Deployment settings: a fork that publishes its own
// releases changes them here.
import { version } from "../../../package.json";

/** The interface's build version; the host reports the same application version. */
export const APP_VERSION: string = version;
export const REPOSITORY_PATH = "veldrane/veldrane-desktop";
export const REPOSITORY_URL = `https://github.com/${REPOSITORY_PATH}`;
export const RELEASES_URL = `${REPOSITORY_URL}/releases`;
