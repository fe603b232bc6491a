// Which card shows each piece of an answer: text, reasoning, or a tool call.
import { memo, useMemo } from "react";
import { isCompactionSummary, stripCompactionMarker, type ConfirmationChoice } from "../../protocol";
import { Markdown } from "../../markdown/markdown";
import type { AssistantSegment, PendingConfirm, ToolSegment } from "../../state";
import { DiffCard } from "./diff";
import { parseEditResult } from "./edit-result";
import { ReasoningCard } from "./reasoning";
import { ShellCard } from "./shell";
import { CompactionCard, ToolCard } from "./tool";

export { Card, StatusIcon, type CardProps, type CardTone, type StatusState } from "./frame";
export { ReasoningCard } from "./reasoning";
export { ShellCard } from "./shell";
export { DiffCard } from "./diff";
export { ToolCard, CompactionCard } from "./tool";
export { DiffStats } from "./diff-stats";

const NO_CONFIRMS: readonly PendingConfirm[] = [];
const SHELL_TOOLS = new Set(["run_command", "run_background"]);
const EDIT_TOOLS = new Set(["edit_file", "multi_edit"]);

export function isShellTool(name: string): boolean {
  return SHELL_TOOLS.has(name);
}

/**
 * A text segment of an answer, rendered as Markdown. A long one is drawn a
 * window of pages at a time, while it streams too: pages far above the view
 * would otherwise make every frame's layout, and the engine's garbage
 * collections, grow with the answer.
 */
export const AssistantText = memo(function AssistantText({ text, streaming = false }: { text: string; streaming?: boolean }) {
  return (
    <div className="assistant-text">
      <Markdown text={text} windowPages streaming={streaming} />
    </div>
  );
});

const EditCards = memo(function EditCards({ segment }: { segment: ToolSegment }) {
  const files = useMemo(() => parseEditResult(segment.result ?? ""), [segment.result]);
  if (files.length === 0) return <ToolCard segment={segment} />;
  return (
    <>
      {files.map((file, i) => (
        <DiffCard key={i} file={file} failed={segment.ok === false} />
      ))}
    </>
  );
});

export interface SegmentViewProps {
  segment: AssistantSegment;
  /** The answer is pending and this is its last segment: reasoning shows it, text is being written. */
  streaming: boolean;
  /** The open shell confirmations; only shell cards look at them. */
  pendingConfirms?: readonly PendingConfirm[];
  onAnswerConfirm: (id: number, response: ConfirmationChoice) => void;
}

export const SegmentView = memo(function SegmentView({ segment, streaming, pendingConfirms, onAnswerConfirm }: SegmentViewProps) {
  switch (segment.kind) {
    case "text":
      if (segment.text.trim() === "") return null;
      if (isCompactionSummary(segment.text)) return <CompactionCard summary={stripCompactionMarker(segment.text)} />;
      return <AssistantText text={segment.text} streaming={streaming} />;
    case "reasoning":
      return <ReasoningCard text={segment.text} streaming={streaming} />;
    case "tool":
      if (SHELL_TOOLS.has(segment.name)) {
        return <ShellCard segment={segment} pendingConfirms={pendingConfirms ?? NO_CONFIRMS} onAnswerConfirm={onAnswerConfirm} />;
      }
      if (EDIT_TOOLS.has(segment.name) && segment.result) return <EditCards segment={segment} />;
      return <ToolCard segment={segment} />;
  }
});

