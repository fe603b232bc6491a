// What the X display shows besides the app's window: toolkit menus and other
// popups the web page cannot see. WebDriver's synthesized clicks never open
// the toolkit's context menu, so a right click that must prove it stays shut
// is a real one, made with xdotool.
import { execFileSync } from "node:child_process";

const APP_CLASS = '"dev.veldrane.desktop"';

export interface PopupWindow {
  id: string;
  geometry: string;
}

/** The app's viewable top-level windows other than the main one (given by its size, "1024x720"). */
export function appPopups(mainSize: string): PopupWindow[] {
  const tree = execFileSync("xwininfo", ["-root", "-tree"], { encoding: "utf8" });
  const out: PopupWindow[] = [];
  for (const line of tree.split("\n")) {
    if (!line.includes(APP_CLASS)) continue;
    const match = /^\s*(0x[0-9a-f]+) .*\s(\d+x\d+)[+-]-?\d+[+-]-?\d+\s/.exec(line);
    if (!match || match[2] === mainSize) continue;
    const info = execFileSync("xwininfo", ["-id", match[1]], { encoding: "utf8" });
    if (info.includes("Map State: IsViewable")) out.push({ id: match[1], geometry: match[2] });
  }
  return out;
}

/** A real press and release of the right mouse button at a point of the display. */
export function realRightClick(x: number, y: number): void {
  execFileSync("xdotool", ["mousemove", String(Math.round(x)), String(Math.round(y)), "click", "3"]);
}

/** A real key press (xdotool's names: "Escape", "F5", "ctrl+r"). */
export function realKey(key: string): void {
  execFileSync("xdotool", ["key", key]);
}
