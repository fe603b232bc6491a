// The whole-window screen shown when the agent could not be started and no
// tab exists yet, with the details the host and the agent left behind.
import { errorText } from "../../host/error-text";
import { t, useLang } from "../../i18n";
import "./startup-failure.css";

export interface StartupFailureState {
  /** The error first, then the agent's last lines of error output. */
  details: string[];
}

/**
 * Detail lines from a failed start: the error's message (or the value as
 * text), then the agent's recent error output, every line trimmed and blank
 * ones dropped. Never empty, so the screen always says something.
 */
export function coerceStartupFailure(error: unknown, recentStderr: readonly string[] = []): StartupFailureState {
  const head = error == null ? "" : errorText(error);
  const details = [head, ...recentStderr].map((line) => line.trim()).filter((line) => line !== "");
  return { details: details.length > 0 ? details : [t("app.startupFailedUnknown")] };
}

export interface StartupFailureProps {
  details: readonly string[];
  onRetry: () => void;
}

export function StartupFailure({ details, onRetry }: StartupFailureProps) {
  useLang();
  return (
    <div className="startup-failure" data-testid="startup-failure">
      <div className="startup-failure-panel" role="alert">
        <div className="startup-failure-kicker">{t("app.errorLabel")}</div>
        <h1 className="startup-failure-title">{t("app.startupFailedTitle")}</h1>
        <p className="startup-failure-message">{t("app.startupFailedMessage")}</p>
        <pre className="startup-failure-details" data-testid="startup-failure-details">
          {details.join("\n")}
        </pre>
        <button type="button" className="startup-failure-retry" data-testid="startup-failure-retry" onClick={onRetry}>
          {t("app.startupFailedRetry")}
        </button>
      </div>
    </div>
  );
}
