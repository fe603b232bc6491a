// The root's update: the check once at start, then the overlay's Install and
// Later. A failure of the start-up check is silent (offline, say); a failed
// installation goes to the console and leaves the update pending, so Install
// can be pressed again.
import { useCallback, useEffect, useReducer, useRef } from "react";
import { relaunch } from "../../host/process";
import { check, downloadAndInstall } from "../../host/updater";
import { initialUpdateState, reduceUpdate, type UpdateState } from "./state";
import { errorText } from "../../host/error-text";

export interface UpdaterControls {
  state: UpdateState;
  install(): void;
  later(): void;
}

export function useUpdater(): UpdaterControls {
  const [state, dispatch] = useReducer(reduceUpdate, initialUpdateState);
  const current = useRef(state);
  current.current = state;

  useEffect(() => {
    let alive = true;
    check().then(
      (update) => {
        if (alive && update) dispatch({ t: "found", update });
      },
      () => {},
    );
    return () => {
      alive = false;
    };
  }, []);

  const install = useCallback(async () => {
    const { pending, status } = current.current;
    if (!pending || status === "installing") return;
    dispatch({ t: "installing" });
    try {
      await downloadAndInstall((event) => dispatch({ t: "download", event }));
      await relaunch();
    } catch (e) {
      console.error("update failed", e);
      dispatch({ t: "failed", message: errorText(e) });
    }
  }, []);

  const later = useCallback(() => dispatch({ t: "later" }), []);
  return { state, install, later };
}
