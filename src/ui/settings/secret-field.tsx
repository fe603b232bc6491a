// A write-only key field. The key is read from the element once, on Save, and
// the element is emptied at once: it never sits in React state, in a value
// attribute or anywhere else in the page after it has been handed over.
import { useRef, useState, type KeyboardEvent } from "react";
import { t } from "../../i18n";

export interface SecretFieldProps {
  /** The prefix the agent reports for the stored key; shown as the placeholder. */
  placeholder?: string;
  /** Trim the key before it is sent (search keys) or send it as typed (the model key). */
  trim: boolean;
  onSave: (key: string) => void;
  /** Offered only while a key is stored. */
  onClear?: () => void;
  label: string;
  testId?: string;
}

export function SecretField({ placeholder, trim, onSave, onClear, label, testId }: SecretFieldProps) {
  const input = useRef<HTMLInputElement>(null);
  const [filled, setFilled] = useState(false);
  const draft = (element: HTMLInputElement) => (trim ? element.value.trim() : element.value);

  const save = () => {
    const element = input.current;
    if (!element) return;
    const key = draft(element);
    if (key === "") return;
    element.value = "";
    setFilled(false);
    onSave(key);
  };
  const onKeyDown = (e: KeyboardEvent<HTMLInputElement>) => {
    if (e.key === "Enter" && !e.nativeEvent.isComposing) {
      e.preventDefault();
      save();
    }
  };

  return (
    <div className="settings-secret" data-testid={testId}>
      <input
        ref={input}
        type="password"
        className="settings-input settings-input--mono"
        aria-label={label}
        placeholder={placeholder}
        autoComplete="off"
        spellCheck={false}
        onInput={(e) => setFilled(draft(e.currentTarget) !== "")}
        onKeyDown={onKeyDown}
      />
      <button type="button" className="settings-button settings-button--primary" disabled={!filled} onClick={save}>
        {t("settings.apiKeySave")}
      </button>
      {onClear && (
        <button type="button" className="settings-button" onClick={onClear}>
          {t("settings.webSearchApiKeyClear")}
        </button>
      )}
    </div>
  );
}
