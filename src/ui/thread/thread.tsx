// One tab's conversation: the running plan, the items, the open questions,
// following the newest content while the agent streams, and the turn index.
import { memo, useCallback, useMemo, useRef } from "react";
import { ChevronDown } from "lucide-react";
import { t, useLang } from "../../i18n";
import type { TabOperations } from "../../runtime";
import type { AssistantMessage, ChatMessage, PendingConfirm, State } from "../../state";
import { isShellTool } from "../cards/cards";
import { EmptyState, type SlashCommandEntry } from "./empty-state";
import {
  CheckpointApprovalCard,
  ChoiceApprovalCard,
  ConfirmApprovalCard,
  PathAccessApprovalCard,
  PlanApprovalCard,
  RevisionApprovalCard,
} from "../cards/approval";
import { JumpBar } from "./jump-bar";
import { ActivePlanTaskCard, PlanBanner } from "../cards/plan";
import { readSavedOffset, useScrollMemory } from "./scroll-memory";
import { AssistantItem, ErrorItem, StatusItem, UserItem, WarningItem } from "./items";
import { useAutoScroll } from "./use-auto-scroll";
import { estimateItemHeight } from "./item-height";
import { useItemWindow } from "./use-item-window";
import { ThreadFollowing, ThreadScroller } from "./thread-scroller";
import { InterruptedItem } from "../recovery/interrupted-item";
import { FindBar } from "../find/find-bar";
import { foldCase, matchPlace, occurrences, shownTexts, type FindMatch } from "../find/find-matches";
import { markMatch } from "../find/match-highlight";
import { regionMatchRange, SEARCHED_TEXT } from "../find/match-range";
import { pageWindowOf } from "../../markdown/page-window";
import "./thread.css";

export type { SlashCommandEntry } from "./empty-state";

/** The tab runtime's operations the thread calls; each must stay the same for the life of the tab. */
export type ThreadOps = Pick<
  TabOperations,
  | "send"
  | "editMessage"
  | "dismissError"
  | "dismissPlan"
  | "answerConfirm"
  | "answerPathAccess"
  | "answerChoice"
  | "answerPlan"
  | "answerCheckpoint"
  | "answerRevision"
  | "retryInterrupted"
  | "closeFind"
>;

/**
 * The parts of a tab's state the thread draws. Usage, jobs, balance and the
 * agent's lists are not among them, so the status bar and the context panel
 * can follow every usage event without redrawing the thread.
 */
export type ThreadState = Pick<
  State,
  | "ready"
  | "offline"
  | "busy"
  | "currentSession"
  | "settings"
  | "messages"
  | "activePlan"
  | "pendingConfirms"
  | "pendingPathAccess"
  | "pendingChoices"
  | "pendingPlans"
  | "pendingCheckpoints"
  | "pendingRevisions"
>;

/** The thread's part of `state`, the same object for as long as none of those parts changes. */
export function useThreadState(state: State): ThreadState {
  const { ready, offline, busy, currentSession, settings, messages, activePlan } = state;
  const { pendingConfirms, pendingPathAccess, pendingChoices, pendingPlans, pendingCheckpoints, pendingRevisions } = state;
  return useMemo(
    () => ({
      ready,
      offline,
      busy,
      currentSession,
      settings,
      messages,
      activePlan,
      pendingConfirms,
      pendingPathAccess,
      pendingChoices,
      pendingPlans,
      pendingCheckpoints,
      pendingRevisions,
    }),
    [ready, offline, busy, currentSession, settings, messages, activePlan, pendingConfirms, pendingPathAccess, pendingChoices, pendingPlans, pendingCheckpoints, pendingRevisions],
  );
}

export interface ThreadProps {
  state: ThreadState;
  /** Whether the tab is the focused one; hidden tabs keep their place. */
  active: boolean;
  workspaceDir?: string;
  /** The composer's slash commands; the empty state's "/help" runs one of them. */
  slashCommands: readonly SlashCommandEntry[];
  ops: ThreadOps;
  /** The find bar: open or not, and a number that changes each time it is asked for. */
  find?: { open: boolean; focusRequest: number };
}

const FIND_CLOSED = { open: false, focusRequest: 0 };
// A match is brought this far below the view's top, so the lines before it give it context.
const MATCH_VIEW_SHARE = 1 / 3;

/**
 * A user item opens with a turn divider when nothing but another user item
 * (or nothing at all) stands before it: after an answer, the answer itself
 * marks the turn.
 */
export function showsTurnDivider(messages: readonly ChatMessage[], index: number): boolean {
  return index === 0 || messages[index - 1].kind === "user";
}

function messageKey(m: ChatMessage, index: number): string {
  switch (m.kind) {
    case "user":
      return `u-${m.clientId}`;
    case "assistant":
      return `a-${m.turn}`;
    case "error":
    case "warning":
      return `${m.kind}-${m.id}`;
    case "status":
      return `s-${index}`;
    case "interrupted":
      return `i-${m.id}`;
  }
}

const NO_CONFIRMS: readonly PendingConfirm[] = [];

/** Only an answer with a shell call still running can show a confirmation inline. */
function awaitsShellResult(m: AssistantMessage): boolean {
  return m.segments.some((s) => s.kind === "tool" && s.result === undefined && isShellTool(s.name));
}

/** Each item's key: unique even if the agent repeats an id or a turn. */
function itemKeys(messages: readonly ChatMessage[]): string[] {
  const seen = new Set<string>();
  return messages.map((m, i) => {
    let key = messageKey(m, i);
    if (seen.has(key)) key = `${key}#${i}`;
    seen.add(key);
    return key;
  });
}

function renderItem(
  messages: readonly ChatMessage[],
  i: number,
  key: string,
  showSystemEvents: boolean,
  pendingConfirms: readonly PendingConfirm[],
  canRetry: boolean,
  ops: ThreadOps,
) {
  const m = messages[i];
  switch (m.kind) {
    case "user":
      return <UserItem key={key} message={m} showDivider={showsTurnDivider(messages, i)} onEdit={ops.editMessage} />;
    case "assistant":
      return (
        <AssistantItem
          key={key}
          message={m}
          // Other answers get a constant, so a new confirmation does not redraw them.
          pendingConfirms={awaitsShellResult(m) ? pendingConfirms : NO_CONFIRMS}
          onAnswerConfirm={ops.answerConfirm}
        />
      );
    case "error":
      return <ErrorItem key={key} message={m} onDismiss={ops.dismissError} />;
    case "warning":
      return showSystemEvents ? <WarningItem key={key} message={m} /> : null;
    case "status":
      return <StatusItem key={key} message={m} />;
    case "interrupted":
      return <InterruptedItem key={key} message={m} canRetry={canRetry} onRetry={ops.retryInterrupted} />;
  }
}

/**
 * A conversation this long is drawn a window at a time (see use-item-window):
 * opening a saved session of thousands of messages draws a screenful, not all of them.
 */
export const WINDOW_MIN_ITEMS = 150;

export const Thread = memo(function Thread({ state, active, workspaceDir, slashCommands, ops, find = FIND_CLOSED }: ThreadProps) {
  useLang();
  const scrollerRef = useRef<HTMLDivElement>(null);
  const contentRef = useRef<HTMLDivElement>(null);
  const session = useRef(state.currentSession);
  session.current = state.currentSession;

  const getSavedOffset = useCallback(() => readSavedOffset(session.current), []);
  const { showJump, scrollToBottom, release, isFollowing } = useAutoScroll({
    scrollerRef,
    contentRef,
    busy: state.busy,
    getSavedOffset,
    active,
  });
  useScrollMemory(scrollerRef, state.currentSession);

  const send = useCallback((text: string) => ops.send(text), [ops]);
  // Unknown counts as on: notices are hidden only when the user turned them off.
  const showSystemEvents = state.settings?.showSystemEvents !== false;
  const canRetry = state.ready && !state.busy;
  const { messages, activePlan } = state;
  // Hidden notices take no place in a window of items.
  const shown = useMemo(
    () => (showSystemEvents ? messages : messages.filter((m) => m.kind !== "warning")),
    [messages, showSystemEvents],
  );
  const keys = useMemo(() => itemKeys(shown), [shown]);
  const win = useItemWindow({ items: shown, estimate: estimateItemHeight, scrollerRef, minItems: WINDOW_MIN_ITEMS });
  const shownRef = useRef(shown);
  shownRef.current = shown;
  const { windowed, scrollToIndex, drawnElement, itemInView: windowItemInView, noteView } = win;

  /** The drawn element of item `index` of `shown`, or null while the window leaves it out. */
  const itemElement = useCallback(
    (index: number): Element | null => {
      if (windowed) return drawnElement(index);
      return contentRef.current?.querySelectorAll(":scope > .thread-item")[index] ?? null;
    },
    [windowed, drawnElement],
  );

  const itemInView = useCallback(() => {
    if (windowed) return windowItemInView();
    const scroller = scrollerRef.current;
    const items = contentRef.current?.querySelectorAll(":scope > .thread-item");
    if (!scroller || !items) return 0;
    const top = scroller.getBoundingClientRect().top;
    for (let i = 0; i < items.length; i++) if (items[i].getBoundingClientRect().bottom > top) return i;
    return 0;
  }, [windowed, windowItemInView]);

  const unmark = useRef<(() => void) | null>(null);
  const revealFrame = useRef(0);
  const clearMatch = useCallback(() => {
    cancelAnimationFrame(revealFrame.current);
    unmark.current?.();
    unmark.current = null;
  }, []);

  // A match in an item the window left out: the window draws the item first, then it is looked up.
  const revealMatch = useCallback(
    (match: FindMatch, query: string) => {
      clearMatch();
      let tries = 0;
      let askedItem = false;
      let askedPage = false;
      const again = () => {
        if (tries++ < 30) revealFrame.current = requestAnimationFrame(show);
      };
      const show = () => {
        const scroller = scrollerRef.current;
        const column = contentRef.current;
        const el = itemElement(match.item);
        const message = shownRef.current[match.item];
        if (!scroller || !column || !message) return;
        release();
        if (!el) {
          if (!askedItem) scrollToIndex(match.item);
          askedItem = true;
          return again();
        }
        const place = matchPlace(message, query, match.nth);
        const region = place ? el.querySelectorAll(SEARCHED_TEXT)[place.text] : undefined;
        let range: Range | null = null;
        let pages: ReturnType<typeof pageWindowOf>;
        if (place && region) {
          // A long answer draws only some of its pages: the one holding the match is drawn first.
          const md = region.querySelector(".md");
          pages = md ? pageWindowOf(md) : undefined;
          let before = occurrences(shownTexts(message)[place.text].slice(0, place.offset), foldCase(query)).length;
          if (pages) {
            const { from, to } = pages.drawn();
            if (place.offset < from || place.offset >= to) {
              if (!askedPage) pages.show(place.offset);
              askedPage = true;
              return again();
            }
            before -= occurrences(shownTexts(message)[place.text].slice(0, from), foldCase(query)).length;
          }
          range = regionMatchRange(region, query, before);
        }
        const box = (range ?? el).getBoundingClientRect();
        const view = scroller.getBoundingClientRect();
        unmark.current?.();
        unmark.current = range ? markMatch(range, column) : null;
        if (box.top < view.top || box.bottom > view.bottom) {
          scroller.scrollTop += box.top - view.top - scroller.clientHeight * MATCH_VIEW_SHARE;
          // The windows hold this place from now on, not the one the jump left them.
          noteView();
          pages?.note();
          // Items drawn by the scroll are measured in the next frames and can move the match
          // again: it is looked at once more until it stands in view.
          return again();
        }
      };
      show();
    },
    [clearMatch, itemElement, scrollToIndex, release, noteView],
  );

  const jumpToTurn = useCallback(
    (turn: number) => {
      const scroller = scrollerRef.current;
      const target = contentRef.current?.querySelector(`[data-turn="${turn}"]`);
      if (scroller && target instanceof HTMLElement) {
        const top = target.getBoundingClientRect().top - scroller.getBoundingClientRect().top + scroller.scrollTop;
        scroller.scrollTo({ top, behavior: "smooth" });
        return;
      }
      // Not drawn: the window brings it in and puts it at the top.
      if (!windowed) return;
      const index = shownRef.current.findIndex((m) => m.kind === "user" && m.turn === turn);
      if (index >= 0) scrollToIndex(index);
    },
    [windowed, scrollToIndex],
  );

  return (
    <div className="thread" data-testid="thread" role="region" aria-label={t("a11y.thread")}>
      <div ref={scrollerRef} className="thread-scroller" data-testid="thread-scroller">
        <ThreadScroller.Provider value={scrollerRef}>
          <ThreadFollowing.Provider value={isFollowing}>
            <div ref={contentRef} className="thread-column">
              {activePlan && (
                <>
                  <PlanBanner plan={activePlan} busy={state.busy} onCollapse={ops.dismissPlan} />
                  <ActivePlanTaskCard plan={activePlan} />
                </>
              )}
              {messages.length === 0 && <EmptyState workspaceDir={workspaceDir} slashCommands={slashCommands} send={send} />}
              {windowed ? (
                <div
                  ref={win.listRef}
                  className="thread-window"
                  data-testid="thread-window"
                  style={{ paddingTop: win.topPad, paddingBottom: win.bottomPad }}
                >
                  {keys.slice(win.start, win.end).map((key, n) => {
                    const i = win.start + n;
                    return (
                      <div key={key} ref={win.slotRef(i)} className="thread-slot">
                        {renderItem(shown, i, key, showSystemEvents, state.pendingConfirms, canRetry, ops)}
                      </div>
                    );
                  })}
                </div>
              ) : (
                keys.map((key, i) => renderItem(shown, i, key, showSystemEvents, state.pendingConfirms, canRetry, ops))
              )}
              {state.pendingPlans.map((p) => (
                <PlanApprovalCard key={`plan-${p.id}`} plan={p} onAnswer={ops.answerPlan} />
              ))}
              {state.pendingCheckpoints.map((c) => (
                <CheckpointApprovalCard key={`checkpoint-${c.id}`} checkpoint={c} onAnswer={ops.answerCheckpoint} />
              ))}
              {state.pendingRevisions.map((r) => (
                <RevisionApprovalCard key={`revision-${r.id}`} revision={r} onAnswer={ops.answerRevision} />
              ))}
              {state.pendingConfirms.map((c) => (
                <ConfirmApprovalCard key={`confirm-${c.id}`} confirm={c} onAnswer={ops.answerConfirm} />
              ))}
              {state.pendingPathAccess.map((p) => (
                <PathAccessApprovalCard key={`path-${p.id}`} request={p} onAnswer={ops.answerPathAccess} />
              ))}
              {state.pendingChoices.map((c) => (
                <ChoiceApprovalCard key={`choice-${c.id}`} choice={c} onAnswer={ops.answerChoice} />
              ))}
              {/* While the agent is down the notice above the composer says what goes on. */}
              {!state.ready && !state.offline && <div className="thread-connecting">{t("app.connecting")}</div>}
            </div>
          </ThreadFollowing.Provider>
        </ThreadScroller.Provider>
        {showJump && (
          <div className="thread-jump-dock">
            <button
              type="button"
              className="thread-jump"
              title={t("app.jumpToBottom")}
              aria-label={t("app.jumpToBottom")}
              onClick={() => scrollToBottom(true)}
            >
              <ChevronDown size={18} aria-hidden />
            </button>
          </div>
        )}
      </div>
      <JumpBar messages={messages} onJump={jumpToTurn} />
      {find.open && (
        <FindBar
          items={shown}
          focusRequest={find.focusRequest}
          itemInView={itemInView}
          onReveal={revealMatch}
          onClear={clearMatch}
          onClose={ops.closeFind}
        />
      )}
    </div>
  );
});
