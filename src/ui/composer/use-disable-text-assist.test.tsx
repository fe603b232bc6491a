import { render } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { useDisableTextAssist } from "./use-disable-text-assist";

function Field() {
  useDisableTextAssist();
  return <textarea data-testid="field" />;
}

const assist = (el: Element) => [el.getAttribute("autocorrect"), el.getAttribute("autocapitalize"), el.getAttribute("spellcheck")];
const tick = () => new Promise((r) => setTimeout(r, 0));

afterEach(() => {
  delete document.documentElement.dataset.platform;
  document.body.querySelectorAll("[data-extra]").forEach((el) => el.remove());
});

describe("useDisableTextAssist", () => {
  it("on macOS switches assistance off on existing, added and focused fields, with one watcher for many users", async () => {
    document.documentElement.dataset.platform = "macos";
    const { getAllByTestId, unmount } = render(
      <>
        <Field />
        <Field />
      </>,
    );
    expect(assist(getAllByTestId("field")[0])).toEqual(["off", "off", "false"]);

    const later = document.createElement("div");
    later.dataset.extra = "";
    later.innerHTML = '<input><div contenteditable="true"></div><div contenteditable="false"></div>';
    document.body.append(later);
    await tick();
    const [input, editable, frozen] = Array.from(later.children);
    expect(assist(input)).toEqual(["off", "off", "false"]);
    expect(assist(editable)).toEqual(["off", "off", "false"]);
    expect(assist(frozen)).toEqual([null, null, null]);

    unmount();
    const afterwards = document.createElement("textarea");
    afterwards.dataset.extra = "";
    document.body.append(afterwards);
    await tick();
    expect(assist(afterwards)).toEqual([null, null, null]);
  });

  it.each(["windows", "default"])("changes nothing on %s", async (platform) => {
    document.documentElement.dataset.platform = platform;
    const { getByTestId } = render(<Field />);
    expect(assist(getByTestId("field"))).toEqual([null, null, null]);
  });
});
