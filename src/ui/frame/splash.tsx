// A short brand splash at start. It runs once per page session, so a reload
// of the page (which keeps session storage) goes straight to the interface.
import { useCallback, useEffect, useRef, useState } from "react";
import { t, useLang } from "../../i18n";
import "./splash.css";

export const SPLASH_FLAG_KEY = "veldrane.splash.shown";
/** When the fade-out starts. */
export const SPLASH_FADE_MS = 1350;
/** When the splash is gone. */
export const SPLASH_DONE_MS = 1800;

/** True unless this page session has already shown the splash; unreadable storage shows it. */
export function shouldShowSplash(): boolean {
  try {
    return window.sessionStorage.getItem(SPLASH_FLAG_KEY) !== "1";
  } catch {
    return true;
  }
}

function markShown(): void {
  try {
    window.sessionStorage.setItem(SPLASH_FLAG_KEY, "1");
  } catch {
    // Without storage the splash merely shows again after a reload.
  }
}

export interface SplashProps {
  /** Called once, when the splash should be removed. */
  onDone: () => void;
}

const DISMISS_KEYS = new Set(["Escape", "Enter", " "]);

export function Splash({ onDone }: SplashProps) {
  useLang();
  const [leaving, setLeaving] = useState(false);
  const onDoneRef = useRef(onDone);
  onDoneRef.current = onDone;
  const finished = useRef(false);

  const finish = useCallback(() => {
    if (finished.current) return;
    finished.current = true;
    markShown();
    onDoneRef.current();
  }, []);

  useEffect(() => {
    const fade = window.setTimeout(() => setLeaving(true), SPLASH_FADE_MS);
    const done = window.setTimeout(finish, SPLASH_DONE_MS);
    const onKey = (e: KeyboardEvent) => {
      if (!DISMISS_KEYS.has(e.key)) return;
      // The key only dismisses the splash; it must not also act on the page behind.
      e.preventDefault();
      e.stopPropagation();
      finish();
    };
    window.addEventListener("keydown", onKey, true);
    return () => {
      window.clearTimeout(fade);
      window.clearTimeout(done);
      window.removeEventListener("keydown", onKey, true);
    };
  }, [finish]);

  return (
    <div className={`splash${leaving ? " is-leaving" : ""}`} onClick={finish}>
      <div className="splash-column">
        <span className="splash-mark" aria-hidden="true" />
        <div className="splash-name">Veldrane</div>
        <div className="splash-subtitle">{t("app.splashSubtitle")}</div>
        <div className="splash-dots" aria-hidden="true">
          <span />
          <span />
          <span />
        </div>
      </div>
    </div>
  );
}
