// The row under the text area: attach buttons, the popup openers, the model
// pill, and send (or stop while the agent works).
import { AtSign, Image, Paperclip, Send, Slash, Square } from "lucide-react";
import { t } from "../../i18n";
import type { ReasoningEffort } from "../../protocol";
import { ModelPill } from "./model-pill";

export interface ComposerFootProps {
  busy: boolean;
  canSend: boolean;
  compactButtons: boolean;
  pillMaxWidth: number;
  modelLabel: string;
  effort: ReasoningEffort;
  onModel: (model: string) => void;
  onEffort: (effort: ReasoningEffort) => void;
  onAttachFile: () => void;
  onAttachImage: () => void;
  onOpenSlash: () => void;
  onOpenMention: () => void;
  onSend: () => void;
  onStop: () => void;
}

export function ComposerFoot(props: ComposerFootProps) {
  const { busy, canSend, compactButtons } = props;
  return (
    <div className="composer-foot">
      <button
        type="button"
        className="composer-tool"
        data-testid="composer-attach-file"
        title={t("composer.insertFile")}
        aria-label={t("composer.insertFile")}
        onClick={props.onAttachFile}
      >
        <Paperclip size={14} aria-hidden />
      </button>
      <button
        type="button"
        className="composer-tool"
        data-testid="composer-attach-image"
        title={t("composer.insertImage")}
        aria-label={t("composer.insertImage")}
        onClick={props.onAttachImage}
      >
        <Image size={14} aria-hidden />
      </button>
      <button
        type="button"
        className="composer-tool composer-tool--label"
        data-testid="composer-open-slash"
        aria-label={t("composer.commandsLabel")}
        onClick={props.onOpenSlash}
      >
        <Slash size={13} aria-hidden />
        {!compactButtons && <span>{t("composer.commandsLabel")}</span>}
      </button>
      <button
        type="button"
        className="composer-tool composer-tool--label"
        data-testid="composer-open-mention"
        aria-label={t("composer.mentionLabel")}
        onClick={props.onOpenMention}
      >
        <AtSign size={13} aria-hidden />
        {!compactButtons && <span>{t("composer.mentionLabel")}</span>}
      </button>
      <span className="composer-foot__gap" />
      <ModelPill
        modelLabel={props.modelLabel}
        effort={props.effort}
        onModel={props.onModel}
        onEffort={props.onEffort}
        maxWidth={props.pillMaxWidth}
      />
      {busy ? (
        <button
          type="button"
          className="composer-send composer-send--stop"
          data-testid="composer-stop"
          title={t("composer.interrupt")}
          aria-label={t("composer.interrupt")}
          onClick={props.onStop}
        >
          <Square size={13} aria-hidden fill="currentColor" />
        </button>
      ) : (
        <button
          type="button"
          className="composer-send"
          data-testid="composer-send"
          aria-label={t("composer.send")}
          disabled={!canSend}
          onClick={props.onSend}
        >
          <Send size={14} aria-hidden />
        </button>
      )}
    </div>
  );
}
