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
import { InterruptedItem } from "../recovery/interrupted-item";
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
}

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

export const Thread = memo(function Thread({ state, active, workspaceDir, slashCommands, ops }: ThreadProps) {
  useLang();
  const scrollerRef = useRef<HTMLDivElement>(null);
  const contentRef = useRef<HTMLDivElement>(null);
  const session = useRef(state.currentSession);
  session.current = state.currentSession;

  const getSavedOffset = useCallback(() => readSavedOffset(session.current), []);
  const { showJump, scrollToBottom } = useAutoScroll({ scrollerRef, contentRef, busy: state.busy, getSavedOffset, active });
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
  const { windowed, scrollToIndex } = win;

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
    </div>
  );
});
