import { installPageGuards } from "./root/page-guards";
import { RootController } from "./root/controller";

// Before the root starts: a reload at any moment would drop every tab's state.
installPageGuards(window, { swallowReload: !import.meta.env.DEV });

// The agent starts before the rest of the page is even evaluated: this entry
// holds only the root controller; the views, styles and languages come after
// it, and the agent's events wait in the root until the tabs' views exist.
const controller = new RootController();
controller.start();

// The first view is loaded and drawn once the agent's first command has gone
// out: evaluating and drawing it holds the page's thread for a few hundred
// milliseconds, and the host's answer to the spawn would wait behind it. A
// slow start does not hold the view back for longer than this.
const FIRST_VIEW_WAIT_MS = 300;
void Promise.race([controller.startupSent, new Promise((resolve) => setTimeout(resolve, FIRST_VIEW_WAIT_MS))])
  .then(() => import("./first-view"))
  .then(({ showFirstView }) => showFirstView(controller));
