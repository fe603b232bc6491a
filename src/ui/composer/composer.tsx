// The message box at the bottom of a tab. It owns only its view state (chips,
// popup, history, the model menu); the draft, sending, the queue and aborting
// belong to the tab runtime, reached through the operations it is given.
import {
  memo,
  useCallback,
  useEffect,
  useLayoutEffect,
  useRef,
  useState,
  type ClipboardEvent,
  type KeyboardEvent,
} from "react";
import { t, useLang } from "../../i18n";
import type { EditMode, ReasoningEffort } from "../../protocol";
import type { TabOperations } from "../../runtime";
import type { MentionResults } from "../../state";
import { ComposerChips } from "./chips";
import { ComposerFoot } from "./foot";
import { HintRow } from "./hint-row";
import { EMPTY_HISTORY, recordHistory, stepBack, stepForward, type HistoryStep } from "./history";
import { pastedImageExtension } from "./image-extension";
import { composerLayout } from "./layout";
import { directoryQuery, mentionParent, PARENT_ENTRY } from "./popups/mention-items";
import { MentionPopup } from "./popups/mention-popup";
import { fileBytes, firstPastedImage } from "./paste";
import { draftWithMention, pickedMentionPath } from "./picked-path";
import { dropMentionPath, draftWithDroppedMentions } from "./drop-paths";
import { hostComposerPlatform, type ComposerPlatform } from "./platform";
import { QueuedRow } from "./queued-row";
import { applyComposerTextareaAutosize } from "./sizing";
import { SlashPopup } from "./popups/slash-popup";
import { insertInPlaceOfToken, replaceTrailingToken, withoutTrailingToken } from "./popups/trailing-token";
import type { Chip, MentionItem, SlashCmd } from "./types";
import { useComposerPopup } from "./popups/use-popup";
import { useDisableTextAssist } from "./use-disable-text-assist";
import { useWindowFileDrop } from "./use-window-file-drop";
import "./composer.css";

/** The tab runtime's operations the composer calls. */
export type ComposerOperations = Pick<
  TabOperations,
  | "setDraft"
  | "send"
  | "enqueueSend"
  | "dequeueSend"
  | "abort"
  | "registerComposer"
  | "mentionQuery"
  | "mentionPreview"
  | "mentionPicked"
  | "setModel"
  | "setEffort"
  | "setEditMode"
>;

export interface ComposerProps {
  ops: ComposerOperations;
  draft: string;
  /** True while the tab is not ready: no typing, no sending. */
  disabled: boolean;
  /** The agent is down for now: text can be typed, and sending puts it in the queue. */
  offline?: boolean;
  busy: boolean;
  /** "Reasoning", or "Skill · " and the skill's name. */
  busyLabel: string;
  /** When the busy period began (epoch ms); counted from when the composer sees it otherwise. */
  busySince?: number;
  modelLabel: string;
  effort: ReasoningEffort;
  editMode: EditMode;
  slashCommands: readonly SlashCmd[];
  mentionResults: MentionResults | null;
  workspaceDir?: string;
  queuedSends: readonly string[];
  /** Only the active tab takes files dropped on the window. */
  active: boolean;
  platform?: ComposerPlatform;
}

export const IMAGE_EXTENSIONS = ["png", "jpg", "jpeg", "gif", "webp", "svg"];
// Some input methods end their composition just before the key that confirms it.
const COMPOSITION_GRACE_MS = 50;

/**
 * The composer's own width, for its narrow rules; and, as the style variable
 * `--composer-room`, the height above its box, which the popups that open
 * upwards may fill on a short window.
 */
function useWidth<T extends HTMLElement>() {
  const ref = useRef<T>(null);
  const [width, setWidth] = useState(Number.POSITIVE_INFINITY);
  useEffect(() => {
    const el = ref.current;
    if (!el || typeof ResizeObserver === "undefined") return;
    const measure = () => {
      setWidth(el.getBoundingClientRect().width || Number.POSITIVE_INFINITY);
      const box = el.querySelector(".composer-box") ?? el;
      el.style.setProperty("--composer-room", `${Math.round(box.getBoundingClientRect().top)}px`);
    };
    const observer = new ResizeObserver(measure);
    observer.observe(el);
    // A window made shorter moves the box without resizing it.
    window.addEventListener("resize", measure);
    return () => {
      observer.disconnect();
      window.removeEventListener("resize", measure);
    };
  }, []);
  return [ref, width] as const;
}

function useWindowWidth(): number {
  const [width, setWidth] = useState(() => window.innerWidth);
  useEffect(() => {
    const onResize = () => setWidth(window.innerWidth);
    window.addEventListener("resize", onResize);
    return () => window.removeEventListener("resize", onResize);
  }, []);
  return width;
}

/** Redrawn only when its inputs change, not by every streamed frame of the thread. */
export const Composer = memo(function Composer(props: ComposerProps) {
  useLang();
  useDisableTextAssist();
  const { ops, draft, disabled, busy, platform = hostComposerPlatform } = props;
  // Asynchronous results (dialogs, pasted images, drops) read the props as they are then.
  const latest = useRef(props);
  latest.current = props;

  const field = useRef<HTMLTextAreaElement>(null);
  const [boxRef, composerWidth] = useWidth<HTMLDivElement>();
  const layout = composerLayout(composerWidth, useWindowWidth());
  const [chips, setChips] = useState<readonly Chip[]>([]);
  const history = useRef(EMPTY_HISTORY);
  const composing = useRef(false);
  const compositionEndedAt = useRef(Number.NEGATIVE_INFINITY);
  // The draft as the composer last knew it, to notice the runtime setting it to "/".
  const knownDraft = useRef(draft);

  const popup = useComposerPopup({
    slashCommands: props.slashCommands,
    mentionResults: props.mentionResults,
    mentionQuery: ops.mentionQuery,
  });

  const focus = useCallback(() => field.current?.focus(), []);
  useEffect(() => {
    ops.registerComposer({ focus });
    return () => ops.registerComposer(null);
  }, [ops, focus]);

  /** Sets the draft from the current one, so text typed meanwhile is kept. */
  const updateDraft = useCallback(
    (next: (current: string) => string) => {
      ops.setDraft((current) => {
        const value = next(current);
        knownDraft.current = value;
        return value;
      });
    },
    [ops],
  );

  // "/help" and the like set the draft to "/" to show every command.
  useEffect(() => {
    const before = knownDraft.current;
    knownDraft.current = draft;
    if (draft === "/" && before !== "/") popup.openSlash("");
  });

  useLayoutEffect(() => {
    if (field.current) applyComposerTextareaAutosize(field.current);
  });

  const addChip = (chip: Chip) => setChips((list) => [...list, chip]);
  const removeChip = useCallback((index: number) => setChips((list) => list.filter((_, i) => i !== index)), []);

  const insertPickedPath = useCallback(
    (path: string) => {
      const mention = pickedMentionPath(path, latest.current.workspaceDir);
      updateDraft((current) => draftWithMention(current, mention));
      addChip({ kind: "at", label: mention });
      ops.mentionPicked(mention);
      focus();
    },
    [ops, updateDraft, focus],
  );

  const attach = async (images: boolean) => {
    try {
      const path = await platform.pickFile({
        defaultPath: latest.current.workspaceDir,
        filters: images ? [{ name: t("composer.imageFilterName"), extensions: IMAGE_EXTENSIONS }] : undefined,
      });
      if (path) insertPickedPath(path);
    } catch (error) {
      console.error("attach failed", error);
    }
  };

  const onPaste = (e: ClipboardEvent<HTMLTextAreaElement>) => {
    const image = firstPastedImage(e.clipboardData);
    if (!image) return;
    e.preventDefault();
    void (async () => {
      try {
        const path = await platform.saveClipboardImage(await fileBytes(image), pastedImageExtension(image.type));
        insertPickedPath(path);
      } catch (error) {
        console.error("clipboard image paste failed", error);
      }
    })();
  };

  useWindowFileDrop(props.active, platform, (paths) => {
    const mentions = paths.map((p) => dropMentionPath(p, latest.current.workspaceDir));
    updateDraft((current) => draftWithDroppedMentions(current, mentions));
    for (const mention of mentions) ops.mentionPicked(mention);
    focus();
  });

  const submit = () => {
    const text = draft.trim();
    if (busy || props.offline) {
      if (text === "") return;
      ops.enqueueSend(text);
      setChips([]);
      return;
    }
    if (disabled || text === "") return;
    history.current = recordHistory(history.current, text);
    ops.send();
    setChips([]);
  };

  const pickSlash = (item: SlashCmd) => {
    updateDraft((current) =>
      item.insertOnly ? insertInPlaceOfToken(current, item.cmd) : withoutTrailingToken(current),
    );
    addChip({ kind: "slash", label: item.cmd.slice(1) });
    popup.close();
    focus();
    if (!item.insertOnly) item.run();
  };

  const pickMention = (item: MentionItem) => {
    if (popup.popup.kind !== "at") return;
    if (item.name === PARENT_ENTRY) {
      const parent = mentionParent(popup.popup.query) ?? "";
      updateDraft((current) => replaceTrailingToken(current, `@${parent}`));
      popup.openAt(parent);
      focus();
      return;
    }
    updateDraft((current) => insertInPlaceOfToken(current, `@${item.name}`));
    addChip({ kind: "at", label: item.name });
    ops.mentionPicked(item.name);
    popup.close();
    focus();
  };

  const pick = (index: number) => {
    const { list } = popup;
    if (list.kind === "slash" && list.items[index]) pickSlash(list.items[index]);
    else if (list.kind === "at" && list.items[index]) pickMention(list.items[index]);
  };

  /** Tab on a folder row lists that folder's children. */
  const enterDirectory = (item: MentionItem) => {
    const target =
      item.name === PARENT_ENTRY ? (mentionParent(popup.popup.kind === "at" ? popup.popup.query : "") ?? "") : directoryQuery(item.name);
    updateDraft((current) => replaceTrailingToken(current, `@${target}`));
    popup.openAt(target);
  };

  const showHistory = (step: HistoryStep | null) => {
    if (!step) return;
    history.current = step.history;
    updateDraft(() => step.draft);
  };

  const onKeyDown = (e: KeyboardEvent<HTMLTextAreaElement>) => {
    // The key belongs to the input method: it may pick a candidate or end the composition.
    if (
      composing.current ||
      e.nativeEvent.isComposing ||
      e.nativeEvent.keyCode === 229 ||
      performance.now() - compositionEndedAt.current < COMPOSITION_GRACE_MS
    ) {
      return;
    }
    const plain = !e.shiftKey && !e.altKey && !e.ctrlKey && !e.metaKey;

    if (popup.popup.kind !== "none") {
      const { list, highlight } = popup;
      switch (e.key) {
        case "ArrowDown":
        case "ArrowUp":
          e.preventDefault();
          popup.move(e.key === "ArrowDown" ? 1 : -1);
          return;
        case "Escape":
          e.preventDefault();
          popup.close();
          return;
        case "Tab": {
          const row = list.kind === "at" ? list.items[highlight] : undefined;
          if (row?.kind === "dir" && plain) {
            e.preventDefault();
            enterDirectory(row);
          }
          return;
        }
        case "Enter":
          if (e.shiftKey) break;
          if (list.items.length > 0) {
            e.preventDefault();
            pick(highlight);
          } else {
            // Nothing to pick: the key inserts its line break, and the next Enter sends.
            popup.close();
          }
          return;
      }
    }

    if (popup.popup.kind === "none" && plain && (e.key === "ArrowUp" || e.key === "ArrowDown")) {
      const el = e.currentTarget;
      const atStart = el.selectionStart === 0 && el.selectionEnd === 0;
      const atEnd = el.selectionStart === el.value.length && el.selectionEnd === el.value.length;
      if (e.key === "ArrowUp" && atStart) {
        e.preventDefault();
        showHistory(stepBack(history.current, draft));
        return;
      }
      if (e.key === "ArrowDown" && atEnd) {
        e.preventDefault();
        showHistory(stepForward(history.current));
        return;
      }
    }

    if (e.key === "Enter" && !e.shiftKey) {
      e.preventDefault();
      submit();
    }
  };

  const onChange = (value: string) => {
    knownDraft.current = value;
    ops.setDraft(value);
    popup.followDraft(value);
  };

  /** Pointing at an @ row asks the agent for a preview of it. */
  const previewMention = (index: number) => {
    popup.setHighlight(index);
    const { list, popup: open } = popup;
    const item = list.kind === "at" ? list.items[index] : undefined;
    if (item && open.kind === "at") ops.mentionPreview(item.name, open.nonce);
  };

  const canSend = !disabled && draft.trim() !== "";

  return (
    <div className="composer" data-testid="composer" ref={boxRef} role="region" aria-label={t("a11y.composer")}>
      <QueuedRow queued={props.queuedSends} onRemove={ops.dequeueSend} />
      <HintRow
        busy={busy}
        busyLabel={props.busyLabel}
        busySince={props.busySince}
        editMode={props.editMode}
        onEditMode={ops.setEditMode}
        hideStatus={layout.hideHintStatus}
        compactModeSwitch={layout.compactModeSwitch}
      />
      <div className="composer-box" data-disabled={disabled ? "1" : undefined}>
        <ComposerChips chips={chips} onRemove={removeChip} />
        <textarea
          ref={field}
          className="composer-input"
          data-composer-input=""
          data-testid="composer-input"
          rows={2}
          value={draft}
          disabled={disabled}
          placeholder={t("composer.placeholder")}
          onChange={(e) => onChange(e.target.value)}
          onKeyDown={onKeyDown}
          onPaste={onPaste}
          onCompositionStart={() => {
            composing.current = true;
          }}
          onCompositionEnd={() => {
            composing.current = false;
            compositionEndedAt.current = performance.now();
          }}
        />
        <ComposerFoot
          busy={busy}
          canSend={canSend}
          compactButtons={layout.compactButtons}
          pillMaxWidth={layout.pillMaxWidth}
          modelLabel={props.modelLabel}
          effort={props.effort}
          onModel={ops.setModel}
          onEffort={ops.setEffort}
          onAttachFile={() => void attach(false)}
          onAttachImage={() => void attach(true)}
          onOpenSlash={() => {
            popup.openSlash("");
            focus();
          }}
          onOpenMention={() => {
            popup.openAt("");
            focus();
          }}
          onSend={submit}
          onStop={ops.abort}
        />
        {popup.list.kind === "slash" && (
          <SlashPopup
            items={popup.list.items}
            highlight={popup.highlight}
            onHover={popup.setHighlight}
            onPick={pick}
            onClose={popup.close}
          />
        )}
        {popup.list.kind === "at" && (
          <MentionPopup
            items={popup.list.items}
            highlight={popup.highlight}
            onHover={previewMention}
            onPick={pick}
            onClose={popup.close}
          />
        )}
      </div>
    </div>
  );
});
