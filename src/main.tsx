import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "./appearance/index.css";
import "./i18n";
import { applyPlatformMarker } from "./appearance/platform";
import { initAppearance } from "./appearance/theme";
import { watchVisibility } from "./appearance/motion";
import { watchBeat } from "./appearance/beat";
import { installPageGuards } from "./root/page-guards";
import { App } from "./App";
import { RootController } from "./root/controller";

// Before the first render, so the first frame already has the right colours, size and font.
applyPlatformMarker();
initAppearance();
watchVisibility();
watchBeat();
// Before the root starts: a reload at any moment would drop every tab's state.
installPageGuards(window, { swallowReload: !import.meta.env.DEV });

// The agent starts while the first view is being drawn rather than after it:
// its events wait in the root until the tabs' views exist.
const controller = new RootController();
controller.start();

// The agent's first command goes out before the first view is drawn: drawing
// it holds the page's thread for a few hundred milliseconds, and the host's
// answer to the spawn would wait behind it. A slow start does not hold the
// view back for longer than this.
const FIRST_VIEW_WAIT_MS = 300;
void Promise.race([controller.startupSent, new Promise((resolve) => setTimeout(resolve, FIRST_VIEW_WAIT_MS))]).then(() => {
  createRoot(document.getElementById("root")!).render(
    <StrictMode>
      <App controller={controller} />
    </StrictMode>,
  );
});
