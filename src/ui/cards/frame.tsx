// The collapsible frame every tool card shares, and the small status marks in
// card heads.
import { useState, type ReactNode } from "react";
import { Check, ChevronDown, X } from "lucide-react";
import { spin, useBeat } from "../../appearance/beat";
import "./cards.css";

export type CardTone = "default" | "success" | "warning" | "danger" | "accent" | "violet";

export interface CardProps {
  tone?: CardTone;
  icon: ReactNode;
  /** Lower-case word for what the card shows: "shell", "edit", "tool". */
  kind: string;
  name?: ReactNode;
  meta?: ReactNode;
  /** Read once, when the card first appears; later only the user opens or closes it. */
  initiallyOpen?: boolean;
  compact?: boolean;
  children?: ReactNode;
}

export function Card({ tone = "default", icon, kind, name, meta, initiallyOpen = true, compact = false, children }: CardProps) {
  const [open, setOpen] = useState(initiallyOpen);
  return (
    <div className="toolcard" data-tone={tone} data-compact={compact ? "" : undefined} data-open={open ? "" : undefined}>
      <button type="button" className="toolcard-head" aria-expanded={open} onClick={() => setOpen((o) => !o)}>
        <span className="toolcard-icon" aria-hidden>
          {icon}
        </span>
        <span className="toolcard-kind">{kind}</span>
        {name !== undefined && <span className="toolcard-name">{name}</span>}
        <span className="toolcard-gap" />
        {meta !== undefined && <span className="toolcard-meta">{meta}</span>}
        <ChevronDown className="toolcard-chevron" size={14} aria-hidden />
      </button>
      {open && children !== undefined && <div className="toolcard-body">{children}</div>}
    </div>
  );
}

const RUNNING_SPIN = spin(800);

export type StatusState = "running" | "done" | "failed" | "waiting";

/** A status mark named by its label; the running and waiting marks also show it as a tooltip. */
export function StatusIcon({ state, label }: { state: StatusState; label: string }) {
  const spin = useBeat<HTMLSpanElement>(RUNNING_SPIN, state === "running");
  switch (state) {
    case "running":
      return <span className="status-mark status-running" ref={spin} role="img" aria-label={label} title={label} />;
    case "waiting":
      return <span className="status-mark status-waiting" role="img" aria-label={label} title={label} />;
    case "done":
      return (
        <span className="status-mark status-done" role="img" aria-label={label}>
          <Check size={12} strokeWidth={2.5} aria-hidden />
        </span>
      );
    case "failed":
      return (
        <span className="status-mark status-failed" role="img" aria-label={label}>
          <X size={12} strokeWidth={2.5} aria-hidden />
        </span>
      );
  }
}
