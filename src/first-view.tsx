// The interface's first view and everything it needs (styles, languages,
// themes, React's renderer), loaded once the agent has its first command, so
// that evaluating all of it never delays the agent's start.
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "./appearance/index.css";
import "./i18n";
import { applyPlatformMarker } from "./appearance/platform";
import { initAppearance } from "./appearance/theme";
import { watchVisibility } from "./appearance/motion";
import { watchBeat } from "./appearance/beat";
import { App } from "./App";
import { scheduleWarmUp } from "./markdown/warm-up";
import type { RootController } from "./root/controller";

export function showFirstView(controller: RootController): void {
  // Before the first render, so the first frame already has the right colours, size and font.
  applyPlatformMarker();
  initAppearance();
  watchVisibility();
  watchBeat();
  createRoot(document.getElementById("root")!).render(
    <StrictMode>
      <App controller={controller} />
    </StrictMode>,
  );
  scheduleWarmUp();
}
