import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { installFakeHost, type FakeHost } from "../../test-support/view-host";
import { PROGRESS_EVENT, type Update } from "../../host/updater";
import { UpdateOverlay } from "./overlay";
import { useUpdater } from "./use-updater";

// The root's part: the hook and the overlay, as App wires them.
function Root() {
  const { state, install, later } = useUpdater();
  return <UpdateOverlay state={state} onInstall={install} onLater={later} />;
}

const update: Update = { version: "0.54.0", currentVersion: "0.53.0", date: null, body: null, install: "self" };
let host: FakeHost;
let consoleError: ReturnType<typeof vi.spyOn>;

beforeEach(() => {
  host = installFakeHost({ "updater.check": () => update });
  consoleError = vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(() => consoleError.mockRestore());

const title = () => screen.queryByText("New version available · 0.53.0 → 0.54.0");
const button = (name: string) => screen.getByRole("button", { name }) as HTMLButtonElement;
const statusText = () => document.querySelector(".update-overlay-status")!.textContent;

/** Makes updater.downloadAndInstall wait; answers how to settle it. */
function holdInstallation() {
  let settle: { resolve: (v: unknown) => void; reject: (e: unknown) => void } = { resolve: () => {}, reject: () => {} };
  host.answer("updater.downloadAndInstall", () => new Promise((resolve, reject) => (settle = { resolve, reject })));
  return () => settle;
}

describe("the update offer", () => {
  it("appears when the start-up check finds a newer release", async () => {
    render(<Root />);
    await waitFor(() => expect(title()).toBeTruthy());
    expect(statusText()).toBe("Click to install & restart");
    expect(host.names()).toEqual(["updater.check"]);
  });

  it.each([
    ["no newer release", () => null],
    ["a failed check (offline)", () => Promise.reject("cannot reach the server")],
  ])("stays away after %s, silently", async (_name, answer) => {
    host.answer("updater.check", answer);
    render(<Root />);
    await waitFor(() => expect(host.names()).toEqual(["updater.check"]));
    await act(async () => {});
    expect(document.querySelector(".update-overlay")).toBeNull();
    expect(consoleError).not.toHaveBeenCalled();
  });

  it("ignores an answer that comes after the page went away", async () => {
    let answer: (v: unknown) => void = () => {};
    host.answer("updater.check", () => new Promise((r) => (answer = r)));
    const view = render(<Root />);
    view.unmount();
    await act(async () => answer(update));
    expect(document.querySelector(".update-overlay")).toBeNull();
  });

  it("shows the download's progress and restarts when the update is installed", async () => {
    const settle = holdInstallation();
    render(<Root />);
    await waitFor(() => expect(title()).toBeTruthy());
    fireEvent.click(button("Install"));
    await waitFor(() => expect(host.listenerCount(PROGRESS_EVENT)).toBe(1));
    expect(statusText()).toBe("Installing…");
    expect(button("Install").disabled).toBe(true);
    expect(button("Later").disabled).toBe(true);

    act(() => host.emit(PROGRESS_EVENT, { event: "Started", data: { contentLength: 1_572_864 } }));
    act(() => host.emit(PROGRESS_EVENT, { event: "Progress", data: { chunkLength: 786_432 } }));
    expect(statusText()).toBe("Downloading · 768.0 KB / 1.5 MB (50%)");
    const bar = document.querySelector<HTMLElement>(".update-overlay-bar > span")!;
    expect(bar.style.transform).toBe("scaleX(0.5)");
    act(() => host.emit(PROGRESS_EVENT, { event: "Finished" }));
    expect(statusText()).toBe("Downloading · 1.5 MB / 1.5 MB (100%)");

    await act(async () => settle().resolve(null));
    await waitFor(() => expect(host.names()).toContain("process.relaunch"));
    expect(host.names()).toEqual(["updater.check", "updater.downloadAndInstall", "process.relaunch"]);
    expect(host.listenerCount(PROGRESS_EVENT)).toBe(0);
  });

  it("has no bar when the length is unknown", async () => {
    holdInstallation();
    render(<Root />);
    await waitFor(() => expect(title()).toBeTruthy());
    fireEvent.click(button("Install"));
    await waitFor(() => expect(host.listenerCount(PROGRESS_EVENT)).toBe(1));
    act(() => host.emit(PROGRESS_EVENT, { event: "Started", data: { contentLength: null } }));
    act(() => host.emit(PROGRESS_EVENT, { event: "Progress", data: { chunkLength: 786_432 } }));
    expect(statusText()).toBe("Downloading · 768.0 KB");
    expect(document.querySelector(".update-overlay-bar")).toBeNull();
  });

  it("says the installation failed, and why, and lets the user try again or dismiss it", async () => {
    const settle = holdInstallation();
    render(<Root />);
    await waitFor(() => expect(title()).toBeTruthy());
    fireEvent.click(button("Install"));
    await waitFor(() => expect(host.listenerCount(PROGRESS_EVENT)).toBe(1));
    await act(async () => settle().reject("the package's signature does not verify"));

    await waitFor(() => expect(statusText()).toBe("Installation failed"));
    expect(screen.getByText("the package's signature does not verify")).toBeTruthy();
    expect(consoleError).toHaveBeenCalledWith("update failed", "the package's signature does not verify");
    expect(host.names()).not.toContain("process.relaunch");
    expect(button("Install").disabled).toBe(false);
    expect(button("Later").disabled).toBe(false);

    fireEvent.click(button("Install"));
    await waitFor(() => expect(statusText()).toBe("Installing…"));
    await act(async () => settle().reject("again"));
    await waitFor(() => expect(statusText()).toBe("Installation failed"));
    fireEvent.click(button("Later"));
    expect(document.querySelector(".update-overlay")).toBeNull();
  });

  it("reports a failed restart as a failed installation", async () => {
    host.answer("process.relaunch", () => Promise.reject("process.relaunch: Permission denied"));
    render(<Root />);
    await waitFor(() => expect(title()).toBeTruthy());
    fireEvent.click(button("Install"));
    await waitFor(() => expect(statusText()).toBe("Installation failed"));
    expect(screen.getByText("process.relaunch: Permission denied")).toBeTruthy();
  });

  it("is hidden by Later until the next start", async () => {
    render(<Root />);
    await waitFor(() => expect(title()).toBeTruthy());
    fireEvent.click(button("Later"));
    expect(document.querySelector(".update-overlay")).toBeNull();
    expect(host.names()).toEqual(["updater.check"]);
  });

  it("sends a copy the package manager installed to the package manager", async () => {
    host.answer("updater.check", () => ({ ...update, install: "system" }));
    render(<Root />);
    await waitFor(() => expect(title()).toBeTruthy());
    expect(statusText()).toBe("Installed by the system package manager · update it there");
    expect(button("Install").disabled).toBe(true);
    expect(button("Later").disabled).toBe(false);
  });
});
