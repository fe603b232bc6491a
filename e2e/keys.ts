// Real key presses and pointer clicks for the end-to-end tests: chords go
// through WebDriver's key actions, so the web view gets them as the keyboard
// would deliver them, focus and all.
import { By, Key, type WebElement } from "selenium-webdriver";
import type { App } from "./support";
import { VISIBLE_TAB } from "./thread-driver";

const MODIFIERS: Record<string, string> = { ctrl: Key.CONTROL, shift: Key.SHIFT, alt: Key.ALT };

/** Presses a chord such as "ctrl+shift+Tab" or "F5": modifiers down, the key, modifiers up. */
export async function press(app: App, chord: string): Promise<void> {
  const parts = chord.split("+");
  const key = parts.pop()!;
  const named: Record<string, string> = { Tab: Key.TAB, Escape: Key.ESCAPE, Enter: Key.ENTER, F5: Key.F5, Down: Key.ARROW_DOWN };
  let actions = app.driver.actions();
  for (const mod of parts) actions = actions.keyDown(MODIFIERS[mod]);
  actions = actions.sendKeys(named[key] ?? key);
  for (const mod of parts.reverse()) actions = actions.keyUp(MODIFIERS[mod]);
  await actions.perform();
}

/** Leaves every field, so the next keys reach the page itself. */
export async function blurAll(app: App): Promise<void> {
  await app.driver.executeScript("document.activeElement && document.activeElement.blur && document.activeElement.blur()");
}

export async function visible(app: App, selector: string): Promise<WebElement> {
  return app.driver.findElement(By.css(`${VISIBLE_TAB} ${selector}`));
}

export async function visibleCount(app: App, selector: string): Promise<number> {
  return (await app.driver.findElements(By.css(`${VISIBLE_TAB} ${selector}`))).length;
}
