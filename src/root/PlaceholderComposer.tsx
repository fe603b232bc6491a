// A plain message box: sends `user_input` while the tab is ready and idle.
import { useState, type FormEvent } from "react";
import { t, useLang } from "../i18n";

export interface PlaceholderComposerProps {
  ready: boolean;
  busy: boolean;
  onSend: (text: string) => void;
}

export function PlaceholderComposer({ ready, busy, onSend }: PlaceholderComposerProps) {
  useLang();
  const [draft, setDraft] = useState("");
  const submit = (e: FormEvent) => {
    e.preventDefault();
    const text = draft.trim();
    if (text === "" || !ready || busy) return;
    onSend(text);
    setDraft("");
  };
  return (
    <form className="ph-composer" onSubmit={submit}>
      <input
        className="ph-input"
        data-testid="composer-input"
        value={draft}
        placeholder={ready ? t("composer.placeholder") : t("app.connecting")}
        onChange={(e) => setDraft(e.target.value)}
      />
      <button type="submit" className="ph-send" data-testid="composer-send" disabled={!ready || busy || draft.trim() === ""}>
        {t("composer.send")}
      </button>
    </form>
  );
}

/** First-run setup: the agent has no API key yet. */
export function PlaceholderSetup({ onSave }: { onSave: (key: string) => void }) {
  useLang();
  const [key, setKey] = useState("");
  const submit = (e: FormEvent) => {
    e.preventDefault();
    const trimmed = key.trim();
    if (trimmed !== "") onSave(trimmed);
  };
  return (
    <form className="ph-setup" data-testid="setup" onSubmit={submit}>
      <h2>{t("app.setup.welcome")}</h2>
      <p>{t("app.setup.description")}</p>
      <input
        className="ph-input"
        type="password"
        autoComplete="off"
        data-testid="setup-key"
        value={key}
        onChange={(e) => setKey(e.target.value)}
      />
      <button type="submit" className="ph-send" data-testid="setup-save" disabled={key.trim() === ""}>
        {t("app.setup.saveAndStart")}
      </button>
    </form>
  );
}
