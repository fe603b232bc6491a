// Above the box: what the agent is doing (or which keys do what), and the edit gate.
import { memo, type ReactNode } from "react";
import { t } from "../../i18n";
import type { EditMode } from "../../protocol";
import { breathe, useBeat } from "../../appearance/beat";
import { ModeSwitch } from "./mode-switch";
import { Shortcut } from "../common/shortcut";
import { fmtElapsed, useElapsed } from "../common/use-elapsed";

export interface HintRowProps {
  busy: boolean;
  busyLabel: string;
  /** When the busy period began (epoch ms); counted from when it is first seen otherwise. */
  busySince?: number;
  editMode: EditMode;
  onEditMode: (mode: EditMode) => void;
  /** The left part is hidden in narrow composers. */
  hideStatus: boolean;
  compactModeSwitch: boolean;
}

function KeyHint({ keys, label, dotted = false }: { keys: readonly string[]; label: string; dotted?: boolean }) {
  return (
    <span className="composer-hint">
      {dotted && <Dot />}
      <Shortcut keys={keys} />
      <span>{label}</span>
    </span>
  );
}

const PIP_BLINK = breathe(1000, 0.25);

const Dot = () => <span className="composer-hints__dot">·</span>;

/** The busy clock lives here, so its ticks redraw this row only. */
function BusyStatus({ label, since }: { label: string; since?: number }) {
  const elapsed = useElapsed(true, since);
  const pip = useBeat<HTMLSpanElement>(PIP_BLINK);
  const clock = fmtElapsed(elapsed);
  return (
    <div className="composer-hints__status" data-testid="composer-busy">
      <span className="composer-hints__pip" ref={pip} aria-hidden />
      <span className="composer-hints__label">{label}</span>
      {/* Sized to its text (a monospaced font), so a tick changes nothing around it. */}
      <span className="composer-hints__elapsed" style={{ width: `${clock.length}ch` }}>
        {clock}
      </span>
    </div>
  );
}

export const HintRow = memo(function HintRow({
  busy,
  busyLabel,
  busySince,
  editMode,
  onEditMode,
  hideStatus,
  compactModeSwitch,
}: HintRowProps) {
  let left: ReactNode = null;
  if (!hideStatus) {
    left = busy ? (
      <BusyStatus label={busyLabel} since={busySince} />
    ) : (
      // A hint that does not fit wraps onto a second line that is never shown, so
      // the row drops whole hints (with their dots) instead of running under the switch.
      <div className="composer-hints__keys">
        <KeyHint keys={["/"]} label={t("composer.commands")} />
        <KeyHint keys={["@"]} label={t("composer.mentionFiles")} dotted />
        <KeyHint keys={["mod", "K"]} label={t("composer.commandPalette")} dotted />
      </div>
    );
  }
  return (
    <div className="composer-hints" data-testid="composer-hints" data-busy={busy ? "1" : undefined}>
      {left}
      <div className="composer-hints__right">
        <ModeSwitch mode={editMode} onChange={onEditMode} compact={compactModeSwitch} />
        <span className="composer-hints__sep" aria-hidden />
        {busy ? (
          <>
            <KeyHint keys={["enter"]} label={t("composer.queue")} />
            <Dot />
            <KeyHint keys={["esc"]} label={t("composer.interrupt")} />
          </>
        ) : (
          <>
            <KeyHint keys={["enter"]} label={t("composer.send")} />
            <KeyHint keys={["shift", "enter"]} label={t("composer.newline")} />
          </>
        )}
      </div>
    </div>
  );
});
