import { beforeEach, describe, expect, it } from "vitest";
import { setLang } from "../../i18n";
import { initialUpdateState, type UpdateState } from "./state";
import { downloadRatio, statusLine } from "./status-line";

const pending = { version: "0.54.0", currentVersion: "0.53.0" };
const installing = (progress: UpdateState["progress"]): UpdateState => ({
  ...initialUpdateState,
  pending,
  status: "installing",
  progress,
});

beforeEach(() => setLang("en"));

describe("statusLine", () => {
  it.each<[string, UpdateState, string]>([
    ["idle", { ...initialUpdateState, pending }, "Click to install & restart"],
    ["idle, installed by the package manager", { ...initialUpdateState, pending: { ...pending, install: "system" } },
      "Installed by the system package manager · update it there"],
    ["idle, a build folder", { ...initialUpdateState, pending: { ...pending, install: "none" } },
      "This build runs from its build folder and cannot update itself"],
    ["installing, nothing yet", installing(null), "Installing…"],
    ["half of 1.5 MB", installing({ downloaded: 786_432, total: 1_572_864 }), "Downloading · 768.0 KB / 1.5 MB (50%)"],
    ["no length", installing({ downloaded: 786_432, total: null }), "Downloading · 768.0 KB"],
    ["a length of 0", installing({ downloaded: 0, total: 0 }), "Downloading · 0 B"],
    ["more than announced is capped", installing({ downloaded: 2048, total: 1024 }), "Downloading · 2.0 KB / 1.0 KB (100%)"],
    ["rounded to the nearest whole", installing({ downloaded: 1995, total: 4000 }), "Downloading · 1.9 KB / 3.9 KB (50%)"],
    ["error wins", { ...installing({ downloaded: 1, total: 2 }), status: "error", error: "x" }, "Installation failed"],
  ])("%s", (_name, state, text) => {
    expect(statusLine(state)).toBe(text);
  });

  it("speaks the interface language", () => {
    setLang("de");
    expect(statusLine(installing({ downloaded: 786_432, total: 1_572_864 }))).toBe(
      "Lade herunter · 768.0 KB / 1.5 MB (50 %)",
    );
  });
});

describe("downloadRatio", () => {
  it.each([
    [{ downloaded: 786_432, total: 1_572_864 }, 0.5],
    [{ downloaded: 3, total: 2 }, 1],
    [{ downloaded: 3, total: null }, null],
    [{ downloaded: 0, total: 0 }, null],
    [null, null],
  ])("%j gives %s", (progress, ratio) => {
    expect(downloadRatio(progress)).toBe(ratio);
  });
});
