// The platform facilities the page calls: the window of the page-drawn frame
// (under a window manager), desktop notifications (through a real
// notification daemon), the opener (through a stand-in default application),
// and the application, event and updater operations.
import { execFileSync, spawn, type ChildProcess } from "node:child_process";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import {
  clearRecorded,
  fixtureCli,
  hostCall,
  hostInvoke,
  installRecorder,
  launchApp,
  recorded,
  waitFor,
  waitForEvent,
  type App,
} from "./support";
import { installStandInOpener, opened as openedIn } from "./support/stand-in-opener";

const opened = (app: App) => openedIn(app.home);

type Resized = { width: number; height: number; maximized: boolean };

let app: App;

beforeAll(async () => {
  app = await launchApp({ cli: fixtureCli("echo-agent.mjs"), prepare: installStandInOpener });
  await installRecorder(app.driver, ["window:resized", "page:hello"]);
});

afterAll(async () => {
  await app?.close();
});

describe("window", () => {
  it("opens frameless, resizable and 1024 x 720 on a 1280 x 800 screen", async () => {
    expect(await hostInvoke(app.driver, "window.title")).toBe("Veldrane");
    expect(await hostInvoke(app.driver, "window.isDecorated")).toBe(false);
    expect(await hostInvoke(app.driver, "window.isResizable")).toBe(true);
    expect(await hostInvoke(app.driver, "window.isVisible")).toBe(true);
    expect(await hostInvoke(app.driver, "window.innerSize")).toEqual({ width: 1024, height: 720 });
    expect(await hostInvoke(app.driver, "webview.size")).toEqual({ width: 1024, height: 720 });
    expect(await hostInvoke(app.driver, "window.scaleFactor")).toBe(1);
    expect(await hostInvoke(app.driver, "window.currentMonitor")).toMatchObject({ size: { width: 1280, height: 800 } });
    expect(await hostInvoke(app.driver, "window.availableMonitors")).toHaveLength(1);
    expect(["light", "dark"]).toContain(await hostInvoke(app.driver, "window.theme"));
    // Centred: (1280 - 1024) / 2, (800 - 720) / 2.
    expect(await hostInvoke(app.driver, "window.outerPosition")).toEqual({ x: 128, y: 40 });
  });

  it("maximizes, restores and toggles, telling the page each time", async () => {
    await clearRecorded(app.driver);
    await hostInvoke(app.driver, "window.maximize");
    await waitFor(async () => (await hostInvoke(app.driver, "window.isMaximized")) === true, { what: "maximized" });
    await waitForEvent<Resized>(app.driver, "window:resized", (e) => e.maximized && e.width > 1024);

    await hostInvoke(app.driver, "window.toggleMaximize");
    await waitFor(async () => (await hostInvoke(app.driver, "window.isMaximized")) === false, { what: "restored" });
    await waitForEvent<Resized>(app.driver, "window:resized", (e) => !e.maximized && e.width === 1024);

    await hostInvoke(app.driver, "window.toggleMaximize");
    await waitFor(async () => (await hostInvoke(app.driver, "window.isMaximized")) === true, { what: "maximized again" });
    await hostInvoke(app.driver, "window.unmaximize");
    await waitFor(async () => (await hostInvoke(app.driver, "window.isMaximized")) === false, { what: "restored again" });
    expect(await hostInvoke(app.driver, "window.innerSize")).toEqual({ width: 1024, height: 720 });
  });

  it("starts no drag when no mouse button is held", async () => {
    const before = await hostInvoke(app.driver, "window.outerPosition");
    expect(await hostInvoke(app.driver, "window.startDragging")).toBeNull();
    expect(await hostInvoke(app.driver, "window.outerPosition")).toEqual(before);
  });
});

describe("notifications", () => {
  let daemon: ChildProcess | undefined;

  beforeAll(async () => {
    daemon = spawn("dunst", [], { env: app.env, stdio: "ignore" });
    // Asked without activating the service (dunstctl would start a second daemon).
    const owned = () =>
      execFileSync(
        "dbus-send",
        ["--session", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
         "org.freedesktop.DBus.NameHasOwner", "string:org.freedesktop.Notifications"],
        { env: app.env, encoding: "utf8" },
      ).includes("boolean true");
    await waitFor(owned, { what: "the notification daemon" });
  });

  afterAll(() => {
    daemon?.kill();
  });

  it("are permitted when the desktop's service answers, and reach it", async () => {
    expect(await hostInvoke(app.driver, "notification.requestPermission")).toBe("granted");
    expect(await hostInvoke(app.driver, "notification.isPermissionGranted")).toBe(true);
    expect(
      await hostInvoke(app.driver, "notification.show", {
        title: "Veldrane task complete",
        body: "The current task finished and is ready for review.",
      }),
    ).toBeNull();
    execFileSync("dunstctl", ["close-all"], { env: app.env });
    const history = execFileSync("dunstctl", ["history"], { env: app.env, encoding: "utf8" });
    expect(history).toContain("Veldrane task complete");
    expect(history).toContain("The current task finished and is ready for review.");
  });

  it("send agent text in the body as text, not as markup the service would read", async () => {
    expect(
      await hostInvoke(app.driver, "notification.show", {
        title: "Veldrane task complete",
        body: '<b>done</b> & <a href="file:///etc/passwd">see</a>',
      }),
    ).toBeNull();
    execFileSync("dunstctl", ["close-all"], { env: app.env });
    const history = execFileSync("dunstctl", ["history"], { env: app.env, encoding: "utf8" });
    // dunst reads markup in bodies; escaped, the tags arrive as text.
    expect(history).toContain("&lt;b&gt;done&lt;/b&gt; &amp; &lt;a href=&quot;file:///etc/passwd&quot;&gt;see&lt;/a&gt;");
  });

  it("refuse a notification without a title", async () => {
    expect(await hostCall(app.driver, "notification.show", { body: "no title" })).toEqual({
      ok: false,
      error: "notification.show: title must be a string",
    });
  });
});

describe("opener", () => {
  it("opens web and mail links with the default application", async () => {
    expect(await hostInvoke(app.driver, "opener.openUrl", { url: "https://example.com/release?x=1" })).toBeNull();
    // A mail link keeps only its recipient: nothing attached, no prepared text.
    expect(
      await hostInvoke(app.driver, "opener.openUrl", { url: "mailto:someone@example.com?attach=/etc/passwd&body=hi" }),
    ).toBeNull();
    await waitFor(() => opened(app).length >= 2, { what: "the opener to run" });
    expect(opened(app)).toEqual(["https://example.com/release?x=1", "mailto:someone@example.com"]);
  });

  it("opens no program or launcher, and no folder, with a default application", async () => {
    const launcher = join(app.home.root, "tool.desktop");
    writeFileSync(launcher, "[Desktop Entry]\nType=Application\nExec=xterm\n");
    const script = join(app.home.root, "notes.txt");
    writeFileSync(script, "#!/bin/sh\necho hi\n");
    const before = opened(app).length;
    for (const [path, error] of [
      [launcher, `opener.openPath: a program or launcher is not opened: ${launcher}`],
      [script, `opener.openPath: a program or launcher is not opened: ${script}`],
      ["/usr/bin/env", "opener.openPath: a program or launcher is not opened: /usr/bin/env"],
      [app.home.root, `opener.openPath: not a file: ${app.home.root}`],
    ] as const) {
      expect(await hostCall(app.driver, "opener.openPath", { path })).toEqual({ ok: false, error });
    }
    await new Promise((r) => setTimeout(r, 500));
    expect(opened(app).length).toBe(before);
  });

  it("refuses other schemes and paths that are relative or missing", async () => {
    for (const [name, args, error] of [
      ["opener.openUrl", { url: "javascript:alert(1)" }, "opener.openUrl: scheme not allowed: javascript (only http, https and mailto)"],
      ["opener.openPath", { path: "notes.txt" }, "opener.openPath: not an absolute path: notes.txt"],
      ["opener.openPath", { path: "/no/such/file.txt" }, "opener.openPath: no such file or folder: /no/such/file.txt"],
      ["opener.revealItemInDir", { path: 3 }, "opener.revealItemInDir: path must be a string"],
    ] as const) {
      expect(await hostCall(app.driver, name, args)).toEqual({ ok: false, error });
    }
  });

  it("opens files with their default application and reveals them through their folder", async () => {
    const file = join(app.home.root, "notes.txt");
    writeFileSync(file, "some notes\n");
    writeFileSync(file, "some notes\n");
    const before = opened(app).length;
    expect(await hostInvoke(app.driver, "opener.openPath", { path: file })).toBeNull();
    // No file manager on the bus here: revealing opens the folder instead.
    expect(await hostInvoke(app.driver, "opener.revealItemInDir", { path: file })).toBeNull();
    await waitFor(() => opened(app).length >= before + 2, { what: "the opener to run" });
    expect(opened(app).slice(before)).toEqual([file, app.home.root]);
  });
});

describe("application, events and updater", () => {
  it("answers the application's identity", async () => {
    expect(await hostInvoke(app.driver, "app.getName")).toBe("Veldrane");
    expect(await hostInvoke(app.driver, "app.getVersion")).toBe("0.53.0");
    expect(await hostInvoke(app.driver, "app.getIdentifier")).toBe("dev.veldrane.desktop");
    expect(await hostInvoke(app.driver, "app.supportsMultipleWindows")).toBe(false);
  });

  it("broadcasts the page's own events back to its listeners", async () => {
    await hostInvoke(app.driver, "event.emit", { event: "page:hello", payload: { n: 1 } });
    await hostInvoke(app.driver, "event.emitTo", { target: "main", event: "page:hello", payload: { n: 2 } });
    await waitFor(async () => (await recorded(app.driver, "page:hello")).length === 2, { what: "page events" });
    expect(await recorded(app.driver, "page:hello")).toEqual([{ n: 1 }, { n: 2 }]);
    expect(await hostCall(app.driver, "event.emitTo", { target: "other", event: "x" })).toEqual({
      ok: false,
      error: "event.emitTo: unknown target",
    });
  });

  it("updates: the check asks the configured server, and a build folder is never replaced", async () => {
    // The launcher points the updater at a port where nothing listens.
    const check = await hostCall<null>(app.driver, "updater.check");
    expect(check.ok).toBe(false);
    expect(!check.ok && check.error).toMatch(
      /^no update server answered usefully \(http:\/\/127\.0\.0\.1:9\/latest\.json: cannot reach the server/,
    );
    expect(await hostCall(app.driver, "updater.downloadAndInstall")).toEqual({
      ok: false,
      error: "this copy runs from its build folder, not from an installed release, and cannot replace itself",
    });
  });
});

describe("web view", () => {
  it("collects the page's garbage when asked, through the web extension in the sandboxed web process", async () => {
    // Held only weakly: it lives until the engine's next collection, which an
    // idle page would not make for a long while.
    await app.driver.executeScript("window.__garbage = new WeakRef({ big: new Array(100000).fill(1) })");
    expect(await hostInvoke(app.driver, "webview.collectGarbage")).toBeNull();
    expect(await app.driver.executeScript("return window.__garbage.deref() === undefined")).toBe(true);
  });
});

describe("window, last", () => {
  it("minimizes", async () => {
    await hostInvoke(app.driver, "window.minimize");
    await waitFor(async () => (await hostInvoke(app.driver, "window.isMinimized")) === true, { what: "minimized" });
  });
});
