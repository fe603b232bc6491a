// Messages typed while the agent works, waiting to leave one per turn.
import { memo } from "react";
import { t } from "../../i18n";
import { ChipRemoveButton } from "./chips";

export interface QueuedRowProps {
  queued: readonly string[];
  onRemove: (index: number) => void;
}

export const QueuedRow = memo(function QueuedRow({ queued, onRemove }: QueuedRowProps) {
  if (queued.length === 0) return null;
  return (
    <div className="composer-queued" data-testid="composer-queue">
      <span className="composer-queued__count">{t("composer.queueCount", { n: queued.length })}</span>
      {queued.map((text, index) => (
        // Equal texts may wait side by side; the position tells them apart.
        <span key={`${index}:${text}`} className="composer-queued__chip" data-testid="queued-send" title={text}>
          <span className="composer-queued__text">{text}</span>
          <ChipRemoveButton className="composer-queued__remove" onRemove={() => onRemove(index)} />
        </span>
      ))}
    </div>
  );
});
