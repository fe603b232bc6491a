import { describe, expect, it } from "vitest";
import type { Update } from "../../host/updater";
import { initialUpdateState, reduceUpdate, type UpdateAction, type UpdateState } from "./state";

const update: Update = { version: "0.54.0", currentVersion: "0.53.0", install: "self" };
const found = reduceUpdate(initialUpdateState, { t: "found", update });
const installing = reduceUpdate(found, { t: "installing" });

function run(state: UpdateState, ...actions: UpdateAction[]): UpdateState {
  return actions.reduce(reduceUpdate, state);
}

describe("reduceUpdate", () => {
  it("counts the download from Started to Finished", () => {
    const events: UpdateAction[] = [
      { t: "download", event: { event: "Started", data: { contentLength: 1000 } } },
      { t: "download", event: { event: "Progress", data: { chunkLength: 300 } } },
      { t: "download", event: { event: "Progress", data: { chunkLength: 200 } } },
    ];
    const half = run(installing, ...events);
    expect(half).toEqual({ ...installing, progress: { downloaded: 500, total: 1000 } });
    expect(run(half, { t: "download", event: { event: "Finished" } }).progress).toEqual({ downloaded: 1000, total: 1000 });
  });

  it.each<[string, UpdateState, UpdateAction, UpdateState]>([
    ["found: pending, idle", initialUpdateState, { t: "found", update }, { ...initialUpdateState, pending: update }],
    ["installing clears the progress", { ...installing, progress: { downloaded: 5, total: 9 } }, { t: "installing" },
      installing],
    ["installing again after an error", { ...found, status: "error", error: "x" }, { t: "installing" }, installing],
    ["installing without a pending update does nothing", initialUpdateState, { t: "installing" }, initialUpdateState],
    ["an unknown length stays unknown", installing,
      { t: "download", event: { event: "Started", data: { contentLength: null } } },
      { ...installing, progress: { downloaded: 0, total: null } }],
    ["progress before Started is dropped", installing,
      { t: "download", event: { event: "Progress", data: { chunkLength: 10 } } }, installing],
    ["Finished without a total leaves the count", { ...installing, progress: { downloaded: 70, total: null } },
      { t: "download", event: { event: "Finished" } }, { ...installing, progress: { downloaded: 70, total: null } }],
    ["download events outside an installation are dropped", found,
      { t: "download", event: { event: "Started", data: { contentLength: 10 } } }, found],
    ["a failure keeps the update pending", installing, { t: "failed", message: "no signature" },
      { ...installing, status: "error", error: "no signature" }],
    ["Later hides the offer", found, { t: "later" }, initialUpdateState],
    ["Later after an error hides it too", { ...found, status: "error", error: "x" }, { t: "later" }, initialUpdateState],
    ["Later during an installation does nothing", installing, { t: "later" }, installing],
  ])("%s", (_name, state, action, expected) => {
    expect(reduceUpdate(state, action)).toEqual(expected);
  });

  it("answers the same state when nothing changes", () => {
    expect(reduceUpdate(installing, { t: "later" })).toBe(installing);
    expect(reduceUpdate(found, { t: "download", event: { event: "Finished" } })).toBe(found);
    expect(reduceUpdate(initialUpdateState, { t: "failed", message: "x" })).toBe(initialUpdateState);
  });
});
