import { afterEach, describe, expect, it } from "vitest";
import { installPageGuards, isReloadKey, type ReloadKeyLike } from "./page-guards";

const key = (k: string, mods: Partial<ReloadKeyLike> = {}): ReloadKeyLike => ({
  key: k,
  ctrlKey: false,
  metaKey: false,
  altKey: false,
  ...mods,
});

describe("isReloadKey", () => {
  it.each<[string, ReloadKeyLike, boolean]>([
    ["F5", key("F5"), true],
    ["Ctrl+F5", key("F5", { ctrlKey: true }), true],
    ["Ctrl+R", key("r", { ctrlKey: true }), true],
    ["Ctrl+Shift+R", key("R", { ctrlKey: true }), true],
    ["⌘R", key("r", { metaKey: true }), true],
    ["R alone is typing", key("r"), false],
    ["Ctrl+Alt+R is not a reload", key("r", { ctrlKey: true, altKey: true }), false],
    ["F6", key("F6"), false],
  ])("%s → %s", (_, e, expected) => {
    expect(isReloadKey(e)).toBe(expected);
  });
});

describe("installPageGuards", () => {
  let remove = () => {};
  afterEach(() => remove());

  const fire = (target: EventTarget, event: Event) => {
    target.dispatchEvent(event);
    return event.defaultPrevented;
  };
  const contextMenu = () => new MouseEvent("contextmenu", { bubbles: true, cancelable: true, button: 2 });
  const keyDown = (k: string, init: KeyboardEventInit = {}) =>
    new KeyboardEvent("keydown", { key: k, bubbles: true, cancelable: true, ...init });

  it("suppresses the context menu everywhere, yet a right-click action of the page still runs", () => {
    remove = installPageGuards(window, { swallowReload: false });
    const pill = document.body.appendChild(document.createElement("span"));
    let copied = false;
    // A handler that stops the event still cannot bring the menu back.
    pill.addEventListener("contextmenu", (e) => {
      copied = true;
      e.stopPropagation();
    });
    expect(fire(pill, contextMenu())).toBe(true);
    expect(copied).toBe(true);
    expect(fire(document.body, contextMenu())).toBe(true);
    pill.remove();
  });

  it.each<[string, boolean, KeyboardEventInit & { key: string }, boolean]>([
    ["packaged: F5 swallowed", true, { key: "F5" }, true],
    ["packaged: Ctrl+R swallowed", true, { key: "r", ctrlKey: true }, true],
    ["packaged: Ctrl+K left alone", true, { key: "k", ctrlKey: true }, false],
    ["development: F5 reloads", false, { key: "F5" }, false],
    ["development: Ctrl+R reloads", false, { key: "r", ctrlKey: true }, false],
  ])("%s", (_, swallowReload, init, prevented) => {
    remove = installPageGuards(window, { swallowReload });
    const field = document.body.appendChild(document.createElement("textarea"));
    expect(fire(field, keyDown(init.key, init))).toBe(prevented);
    field.remove();
  });

  it("removing the guards gives the browser its defaults back", () => {
    installPageGuards(window, { swallowReload: true })();
    expect(fire(document.body, contextMenu())).toBe(false);
    expect(fire(document.body, keyDown("F5"))).toBe(false);
  });
});
