// First-time setup: a workspace and an API key before the agent can start.
import { useState, type FormEvent } from "react";
import { t, useLang } from "../../i18n";
import "./buttons.css";
import "./needs-setup.css";

/** The provider's usual key prefix, as a hint of what to paste. */
const KEY_PLACEHOLDER = "sk-…";

export interface NeedsSetupViewProps {
  workspaceDir?: string;
  /** Opens the folder dialog; the agent reports the chosen folder back. */
  onPickWorkspace: () => void;
  /** Sends the trimmed key with `setup_save_key`. */
  onSaveKey: (key: string) => void;
}

export function NeedsSetupView({ workspaceDir, onPickWorkspace, onSaveKey }: NeedsSetupViewProps) {
  useLang();
  // The key lives only in this field, and goes when the view does.
  const [key, setKey] = useState("");
  const trimmed = key.trim();
  const submit = (e: FormEvent) => {
    e.preventDefault();
    if (trimmed !== "") onSaveKey(trimmed);
  };
  return (
    <div className="setup-view" data-testid="setup">
      <div className="setup-column">
        <h2 className="setup-title">{t("app.setup.welcome")}</h2>
        <p className="setup-description">{t("app.setup.description")}</p>
        <form className="setup-form" onSubmit={submit}>
          <div className="setup-row">
            <span className="setup-label">{t("app.setup.workspace")}</span>
            <span className="setup-path" title={workspaceDir}>
              {workspaceDir || t("app.setup.notSelected")}
            </span>
            <button type="button" className="cv-btn" onClick={onPickWorkspace}>
              {t("app.setup.choose")}
            </button>
          </div>
          <input
            className="setup-key"
            type="password"
            placeholder={KEY_PLACEHOLDER}
            autoComplete="off"
            spellCheck={false}
            value={key}
            onChange={(e) => setKey(e.target.value)}
          />
          <button type="submit" className="cv-btn cv-btn--primary setup-submit" disabled={trimmed === ""}>
            {t("app.setup.saveAndStart")}
          </button>
        </form>
      </div>
    </div>
  );
}
