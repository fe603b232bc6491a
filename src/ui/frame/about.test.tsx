import { beforeEach, describe, expect, it, vi } from "vitest";
import { fireEvent, render, screen, waitFor } from "@testing-library/react";
import { AboutModal } from "./about";
import { installFakeHost, type FakeHost } from "../../test-support/view-host";
import { APP_VERSION, RELEASES_URL, REPOSITORY_PATH, REPOSITORY_URL } from "./project-links";
import { forgetAppVersion } from "./use-app-version";

let host: FakeHost;

beforeEach(() => {
  host = installFakeHost();
  forgetAppVersion();
});

/** What the box did, leaving out its reading of the version. */
const actions = () => host.calls.filter((call) => call.name !== "app.getVersion");

function renderAbout() {
  const onClose = vi.fn();
  const view = render(<AboutModal onClose={onClose} />);
  return { onClose, ...view };
}

const checkButton = () => screen.getByRole("button", { name: /Check for updates|Checking…/ }) as HTMLButtonElement;

describe("AboutModal", () => {
  it("shows the version and opens the repository page", () => {
    renderAbout();
    expect(APP_VERSION).toBe("0.53.0");
    expect(screen.getByText(APP_VERSION).className).toBe("about-chip");
    fireEvent.click(screen.getByRole("button", { name: REPOSITORY_PATH }));
    expect(actions()).toEqual([{ name: "opener.openUrl", args: { url: REPOSITORY_URL } }]);
  });

  it("ignores a failure to open the repository page", async () => {
    host.answer("opener.openUrl", () => {
      throw new Error("no browser");
    });
    renderAbout();
    fireEvent.click(screen.getByRole("button", { name: REPOSITORY_PATH }));
    await waitFor(() => expect(actions().map((c) => c.name)).toEqual(["opener.openUrl"]));
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it("is disabled and says so while a check runs", async () => {
    let release: (v: unknown) => void = () => {};
    host.answer("updater.check", () => new Promise((r) => (release = r)));
    renderAbout();
    fireEvent.click(checkButton());
    expect(checkButton().textContent).toBe("Checking…");
    expect(checkButton().disabled).toBe(true);
    release(null);
    await waitFor(() => expect(checkButton().textContent).toBe("Check for updates"));
    expect(checkButton().disabled).toBe(false);
  });

  it.each([
    ["no newer release", () => null, `Up to date (${APP_VERSION})`],
    ["a newer release", () => ({ version: "0.54.0", currentVersion: "0.53.0" }), "Update available: 0.54.0"],
    [
      "a failure with a text",
      () => Promise.reject("no endpoint answered"),
      "Check failed: no endpoint answered",
    ],
    [
      "a failure with an error object",
      () => Promise.reject(new Error("offline")),
      "Check failed: offline",
    ],
  ])("reports %s", async (_name, answer, text) => {
    host.answer("updater.check", answer);
    renderAbout();
    fireEvent.click(checkButton());
    await waitFor(() => expect(screen.getByText(text)).toBeTruthy());
  });

  it("links an available release to the release page and never installs", async () => {
    host.answer("updater.check", () => ({ version: "0.54.0", currentVersion: "0.53.0" }));
    renderAbout();
    fireEvent.click(checkButton());
    fireEvent.click(await screen.findByRole("button", { name: "View releases" }));
    expect(actions()).toEqual([
      { name: "updater.check", args: {} },
      { name: "opener.openUrl", args: { url: RELEASES_URL } },
    ]);
  });

  it("shows the running build's version as the host reports it", async () => {
    // After an update and a restart, the host is the newly installed build.
    host.answer("app.getVersion", () => "0.54.0");
    host.answer("updater.check", () => null);
    renderAbout();
    await waitFor(() => expect(screen.getByText("0.54.0").className).toBe("about-chip"));
    fireEvent.click(checkButton());
    await waitFor(() => expect(screen.getByText("Up to date (0.54.0)")).toBeTruthy());
  });

  it("sends a copy the package manager installed to the package manager", async () => {
    host.answer("updater.check", () => ({ version: "0.54.0", currentVersion: "0.53.0", install: "system" }));
    renderAbout();
    fireEvent.click(checkButton());
    await waitFor(() => expect(screen.getByText("Update available: 0.54.0")).toBeTruthy());
    expect(screen.getByText("Installed by the system package manager: update Veldrane there.")).toBeTruthy();
    expect(actions().map((c) => c.name)).toEqual(["updater.check"]);
  });

  it("closes on Escape, on the mask and on its close button, not on a click inside", () => {
    const { onClose, container } = renderAbout();
    const mask = container.querySelector<HTMLElement>(".about-mask")!;
    const box = screen.getByRole("dialog");

    fireEvent.mouseDown(box);
    fireEvent.click(box);
    expect(onClose).not.toHaveBeenCalled();

    fireEvent.keyDown(window, { key: "Escape" });
    expect(onClose).toHaveBeenCalledTimes(1);

    fireEvent.mouseDown(mask);
    fireEvent.click(mask);
    expect(onClose).toHaveBeenCalledTimes(2);

    fireEvent.click(screen.getByRole("button", { name: "Close" }));
    expect(onClose).toHaveBeenCalledTimes(3);
  });

  it("does not close when a press inside the box ends over the mask", () => {
    const { onClose, container } = renderAbout();
    fireEvent.mouseDown(screen.getByRole("dialog"));
    fireEvent.click(container.querySelector(".about-mask")!);
    expect(onClose).not.toHaveBeenCalled();
  });
});
