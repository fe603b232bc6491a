// The version of the running build, as the host reports it: after an update
// and a restart it is the installed build's. Until the host answers (or where
// there is no host) it is the version this page was built with; both come
// from package.json, so they differ only when the host was built apart.
import { useEffect, useState } from "react";
import { getVersion } from "../../host/app";
import { APP_VERSION } from "./project-links";

let reported: string | null = null;

export function useAppVersion(): string {
  const [version, setVersion] = useState(reported ?? APP_VERSION);
  useEffect(() => {
    if (reported !== null) return;
    let alive = true;
    getVersion().then(
      (answer) => {
        if (typeof answer !== "string" || answer === "") return;
        reported = answer;
        if (alive) setVersion(answer);
      },
      () => {},
    );
    return () => {
      alive = false;
    };
  }, []);
  return version;
}

/** Forgets the host's answer (tests install a new host each time). */
export function forgetAppVersion(): void {
  reported = null;
}
