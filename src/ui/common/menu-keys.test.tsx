import { fireEvent, render, screen } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { focusFirstMenuItem, menuKeyTarget, moveMenuFocus } from "./menu-keys";

describe("menuKeyTarget", () => {
  it.each<[string, number, number, number | null]>([
    ["ArrowDown", 0, 3, 1],
    ["ArrowDown", 2, 3, 0],
    ["ArrowDown", -1, 3, 0],
    ["ArrowUp", 1, 3, 0],
    ["ArrowUp", 0, 3, 2],
    ["ArrowUp", -1, 3, 2],
    ["Home", 2, 3, 0],
    ["End", 0, 3, 2],
    ["Enter", 1, 3, null],
    ["ArrowDown", -1, 0, null],
  ])("%s from %i of %i → %s", (key, index, count, expected) => {
    expect(menuKeyTarget(key, index, count)).toBe(expected);
  });
});

it("moves the focus between a menu's items and leaves a text field inside it alone", () => {
  render(
    <div role="menu" onKeyDown={moveMenuFocus} data-testid="menu">
      <button role="menuitem">one</button>
      <input aria-label="custom" />
      <button role="menuitemradio" aria-checked="false">
        two
      </button>
    </div>,
  );
  const menu = screen.getByTestId("menu");
  focusFirstMenuItem(menu);
  expect(document.activeElement?.textContent).toBe("one");
  fireEvent.keyDown(document.activeElement!, { key: "ArrowDown" });
  expect(document.activeElement?.textContent).toBe("two");
  fireEvent.keyDown(document.activeElement!, { key: "ArrowDown" });
  expect(document.activeElement?.textContent).toBe("one");
  const field = screen.getByRole("textbox", { name: "custom" });
  field.focus();
  fireEvent.keyDown(field, { key: "ArrowDown" });
  expect(document.activeElement).toBe(field);
});
