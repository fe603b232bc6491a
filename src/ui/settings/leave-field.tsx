// A text field that saves when it is left. Clicking the close button or the
// mask takes the focus first, so the field still saves; Escape closes the
// dialog without saving, which the dialog announces through the context below.
import { createContext, useContext, type InputHTMLAttributes, type KeyboardEvent } from "react";

/** True once the dialog is closing without saving what a field holds. */
export const DiscardingContext = createContext<() => boolean>(() => false);

export interface LeaveFieldProps extends Omit<InputHTMLAttributes<HTMLInputElement>, "value" | "onChange"> {
  value: string;
  onChange: (value: string) => void;
  /** The field was left (blur, or Enter) with this draft. */
  onLeave: (value: string) => void;
}

export function LeaveField({ value, onChange, onLeave, className, ...rest }: LeaveFieldProps) {
  const discarding = useContext(DiscardingContext);
  const onKeyDown = (e: KeyboardEvent<HTMLInputElement>) => {
    if (e.key === "Enter" && !e.nativeEvent.isComposing) e.currentTarget.blur();
  };
  return (
    <input
      type="text"
      spellCheck={false}
      autoComplete="off"
      {...rest}
      className={["settings-input", className].filter(Boolean).join(" ")}
      value={value}
      onChange={(e) => onChange(e.target.value)}
      onKeyDown={onKeyDown}
      onBlur={(e) => {
        if (!discarding()) onLeave(e.target.value);
      }}
    />
  );
}
