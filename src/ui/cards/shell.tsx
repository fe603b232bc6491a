// A shell command the agent runs: the command line, its output and, while the
// agent waits for permission, the answer buttons right where the command is.
import { memo } from "react";
import { Terminal } from "lucide-react";
import { derivePrefix } from "../../../packages/core-utils/src/derive-prefix";
import { t, useLang } from "../../i18n";
import type { ConfirmationChoice } from "../../protocol";
import type { PendingConfirm, ToolSegment } from "../../state";
import { Card, StatusIcon, type CardTone } from "./frame";
import { Shortcut } from "../common/shortcut";

export type ShellState = "await" | "running" | "done" | "failed";

/** The command of a call: the `command` field of its arguments, else the raw argument text. */
export function shellCommand(args: string): { command: string; parsed: boolean } {
  try {
    const value: unknown = JSON.parse(args);
    if (typeof value === "object" && value !== null && typeof (value as { command?: unknown }).command === "string") {
      return { command: (value as { command: string }).command, parsed: true };
    }
  } catch {
    // Not JSON: the text is shown as it came.
  }
  return { command: args, parsed: false };
}

export function shellState(segment: ToolSegment, waiting: boolean): ShellState {
  if (segment.result === undefined) return waiting ? "await" : "running";
  return segment.ok === false ? "failed" : "done";
}

const TONE: Record<ShellState, CardTone> = { await: "warning", running: "warning", done: "success", failed: "danger" };

export type OutputTone = "ok" | "err" | "plain";

export function outputLineTone(line: string): OutputTone {
  if (line.startsWith("✓") || line.startsWith(" ✓")) return "ok";
  if (line.startsWith("✗") || line.startsWith(" ✗") || /error/i.test(line)) return "err";
  return "plain";
}

export interface ShellCardProps {
  segment: ToolSegment;
  pendingConfirms: readonly PendingConfirm[];
  onAnswerConfirm: (id: number, response: ConfirmationChoice) => void;
}

export const ShellCard = memo(function ShellCard({ segment, pendingConfirms, onAnswerConfirm }: ShellCardProps) {
  useLang();
  const { command, parsed } = shellCommand(segment.args);
  // Raw text that is not JSON never names a command, so it never matches.
  const confirm = parsed ? pendingConfirms.find((c) => c.command === command) : undefined;
  const state = shellState(segment, confirm !== undefined);
  const finished = state === "done" || state === "failed";
  const output = segment.result ?? "";

  const meta = (
    <>
      {state === "await" && <StatusIcon state="waiting" label={t("cards.shellAwaiting")} />}
      {state === "running" && <StatusIcon state="running" label={t("cards.shellRunning")} />}
      {state === "failed" && <StatusIcon state="failed" label={t("cards.failed")} />}
      {state === "done" && <StatusIcon state="done" label={t("cards.done")} />}
      {finished && (segment.durationMs ?? 0) > 0 && (
        <span className="toolcard-duration">{((segment.durationMs ?? 0) / 1000).toFixed(2)}s</span>
      )}
    </>
  );

  return (
    <Card tone={TONE[state]} icon={<Terminal size={13} />} kind="shell" name="shell" meta={meta} compact initiallyOpen={state !== "done"}>
      <div className="shell-body">
        <div className="shell-command">
          <span className="shell-prompt" aria-hidden>
            $
          </span>
          <span className="shell-command-text">{command}</span>
        </div>
        {output !== "" && (
          <div className="shell-output">
            {output.split("\n").map((line, i) => (
              <div key={i} className="shell-line" data-tone={outputLineTone(line)}>
                {line}
              </div>
            ))}
          </div>
        )}
        {confirm && (
          <div className="shell-approval" data-testid="shell-approval">
            <span className="shell-approval-text">
              <strong>{t("cards.shellAwaiting")}</strong> — {t("cards.shellExecuteHint")}
            </span>
            <span className="shell-approval-buttons">
              <button
                type="button"
                className="cv-btn cv-btn--quiet"
                onClick={() => onAnswerConfirm(confirm.id, { type: "always_allow", prefix: derivePrefix(command) })}
              >
                {t("cards.shellAlwaysAllow")}
              </button>
              <button type="button" className="cv-btn" onClick={() => onAnswerConfirm(confirm.id, { type: "deny" })}>
                {t("cards.shellReject")}
                <span className="cv-btn-keys" aria-hidden>
                  <Shortcut keys={["mod", "."]} compact />
                </span>
              </button>
              <button type="button" className="cv-btn cv-btn--primary" onClick={() => onAnswerConfirm(confirm.id, { type: "run_once" })}>
                {t("cards.shellRun")}
                <span className="cv-btn-keys" aria-hidden>
                  <Shortcut keys={["mod", "enter"]} compact />
                </span>
              </button>
            </span>
          </div>
        )}
      </div>
    </Card>
  );
});
