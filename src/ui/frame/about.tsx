// The About box: version, repository, and a manual update check that only
// reports. Installing is the update overlay's job, never this box's.
import { useEffect, useRef, useState, type MouseEvent } from "react";
import { Download, RotateCw, X } from "lucide-react";
import { spin, useBeat } from "../../appearance/beat";
import { openUrl } from "../../host/opener";
import { check as checkUpdater } from "../../host/updater";
import { t, useLang } from "../../i18n";
import { useFocusTrap } from "../common/use-focus-trap";
import { useSurface } from "../common/use-surface";
import { RELEASES_URL, REPOSITORY_PATH, REPOSITORY_URL } from "./project-links";
import { useAppVersion } from "./use-app-version";
import { errorText } from "../../host/error-text";
import "./about.css";

const CHECK_SPIN = spin(1000);

export interface AboutModalProps {
  onClose: () => void;
}

type CheckState =
  | { kind: "idle" }
  | { kind: "checking" }
  | { kind: "upToDate" }
  | { kind: "outdated"; version: string; systemManaged: boolean }
  | { kind: "error"; message: string };

function openQuietly(url: string): void {
  openUrl(url).catch(() => {});
}

async function checkForUpdate(): Promise<CheckState> {
  try {
    const update = await checkUpdater();
    if (update) return { kind: "outdated", version: update.version, systemManaged: update.install === "system" };
    return { kind: "upToDate" };
  } catch (e) {
    return { kind: "error", message: errorText(e) };
  }
}

function CheckResult({ state, version }: { state: CheckState; version: string }) {
  switch (state.kind) {
    case "upToDate":
      return <div className="about-result is-ok">{t("about.upToDate", { version })}</div>;
    case "outdated":
      return (
        <div className="about-result is-outdated">
          <span>{t("about.updateAvailable", { version: state.version })}</span>
          <button type="button" className="about-link" onClick={() => openQuietly(RELEASES_URL)}>
            <Download size={13} />
            {t("about.openReleases")}
          </button>
          {state.systemManaged && <span className="about-result-note">{t("about.systemManaged")}</span>}
        </div>
      );
    case "error":
      return (
        <div className="about-result is-error" role="alert">
          {t("about.checkFailed", { message: state.message })}
        </div>
      );
    default:
      return null;
  }
}

export function AboutModal({ onClose }: AboutModalProps) {
  useLang();
  const version = useAppVersion();
  const [check, setCheck] = useState<CheckState>({ kind: "idle" });
  const alive = useRef(true);
  const pressStartedOnMask = useRef(false);
  const dialogRef = useRef<HTMLDivElement>(null);
  useSurface(dialogRef, onClose);
  useFocusTrap(dialogRef, { autoFocus: false });

  useEffect(() => {
    alive.current = true;
    dialogRef.current?.focus();
    return () => {
      alive.current = false;
    };
  }, []);

  const runCheck = async () => {
    setCheck({ kind: "checking" });
    const result = await checkForUpdate();
    // The box keeps its result only while open.
    if (alive.current) setCheck(result);
  };

  // A press that starts inside the box and is released over the mask (say,
  // selecting the version text) is not a click on the mask.
  const onMaskMouseDown = (e: MouseEvent) => {
    pressStartedOnMask.current = e.target === e.currentTarget;
  };
  const onMaskClick = (e: MouseEvent) => {
    if (e.target === e.currentTarget && pressStartedOnMask.current) onClose();
    pressStartedOnMask.current = false;
  };

  const checking = check.kind === "checking";
  const spin = useBeat<SVGSVGElement>(CHECK_SPIN, checking);
  return (
    <div className="about-mask" onMouseDown={onMaskMouseDown} onClick={onMaskClick}>
      <div
        className="about-box"
        role="dialog"
        aria-modal="true"
        aria-labelledby="about-title"
        tabIndex={-1}
        ref={dialogRef}
      >
        <button type="button" className="about-close" aria-label={t("about.close")} title={t("about.close")} onClick={onClose}>
          <X size={16} />
        </button>
        <div className="about-brand">
          <div className="about-name" id="about-title">
            Veldrane
          </div>
          <div className="about-tagline">{t("about.tagline")}</div>
        </div>
        <div className="about-rows">
          <div className="about-row">
            <span className="about-row-label">{t("about.version")}</span>
            <span className="about-chip">{version}</span>
          </div>
          <div className="about-row">
            <span className="about-row-label">{t("about.repo")}</span>
            <button type="button" className="about-link" onClick={() => openQuietly(REPOSITORY_URL)}>
              {REPOSITORY_PATH}
            </button>
          </div>
        </div>
        <button type="button" className="about-check" disabled={checking} onClick={runCheck}>
          <RotateCw size={14} className={checking ? "is-spinning" : undefined} ref={spin} />
          {checking ? t("about.checking") : t("about.checkUpdates")}
        </button>
        <CheckResult state={check} version={version} />
      </div>
    </div>
  );
}
