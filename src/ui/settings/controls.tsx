// The building blocks every settings page is made of: sections, label-and-
// control rows, segmented choices and the message beside a refused field.
import type { ReactNode, SelectHTMLAttributes } from "react";
import { ChevronDown } from "lucide-react";

export function Section({ title, extra, children }: { title: ReactNode; extra?: ReactNode; children: ReactNode }) {
  return (
    <section className="settings-section">
      <h3 className="settings-section-title">
        {title}
        {extra}
      </h3>
      <div className="settings-section-body">{children}</div>
    </section>
  );
}

export interface SettingRowProps {
  label: ReactNode;
  hint?: ReactNode;
  /** Shown beside the control when its draft was refused. */
  problem?: string | null;
  testId?: string;
  children: ReactNode;
}

/** Label and hint on the left, the control on the right (stacked on narrow windows). */
export function SettingRow({ label, hint, problem, testId, children }: SettingRowProps) {
  return (
    <div className="settings-row" data-testid={testId}>
      <div className="settings-row-text">
        <div className="settings-row-label">{label}</div>
        {hint !== undefined && <div className="settings-row-hint">{hint}</div>}
      </div>
      <div className="settings-row-control">
        {children}
        {problem && (
          <div className="settings-field-problem" role="alert">
            {problem}
          </div>
        )}
      </div>
    </div>
  );
}

export interface ChoiceOption<T extends string> {
  value: T;
  label: string;
}

export interface ChoiceProps<T extends string> {
  value: T | undefined;
  options: readonly ChoiceOption<T>[];
  /** Called on every click, also on the option already selected. */
  onPick: (value: T) => void;
  label: string;
  testId?: string;
}

/** Segmented buttons with the selected one marked. */
export function Choice<T extends string>({ value, options, onPick, label, testId }: ChoiceProps<T>) {
  return (
    <div className="settings-choice" role="group" aria-label={label} data-testid={testId}>
      {options.map((o) => (
        <button
          key={o.value}
          type="button"
          className="settings-choice-option"
          aria-pressed={o.value === value}
          data-value={o.value}
          onClick={() => onPick(o.value)}
        >
          {o.label}
        </button>
      ))}
    </div>
  );
}

/** Options whose labels are their raw values (effort, edit gate). */
export const rawOptions = <T extends string>(values: readonly T[]): ChoiceOption<T>[] =>
  values.map((value) => ({ value, label: value }));

/** A drop-down drawn in the dialog's colours (the platform's own ignores them). */
export function Select({ small = false, className, ...rest }: SelectHTMLAttributes<HTMLSelectElement> & { small?: boolean }) {
  return (
    <span className={["settings-select-wrap", small ? "settings-select-wrap--small" : ""].filter(Boolean).join(" ")}>
      <select {...rest} className={["settings-select", className].filter(Boolean).join(" ")} />
      <ChevronDown size={14} className="settings-select-arrow" aria-hidden />
    </span>
  );
}
