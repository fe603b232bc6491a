// The bottom row of a tab: connection, cache, tokens, spend, then at the
// right jobs, workspace, model, balance and style. It is redrawn only when
// one of its inputs changes (usage, settings, balance, jobs, readiness), never
// by streamed text, and its updates never reach the thread.
import { memo, useCallback, useRef, useState, type MouseEvent, type ReactNode, type Ref } from "react";
import { Brain, Coins, Folder, Moon, Sun, Zap } from "lucide-react";
import { t, useLang } from "../../i18n";
import { blink, useBeat } from "../../appearance/beat";
import type { JobInfo } from "../../protocol";
import type { TabOperations } from "../../runtime";
import type { Balance, Settings, State, UsageStats } from "../../state";
import { useAppearance } from "../../appearance/theme";
import { localizeShortcutText } from "../common/shortcut";
import { useCurrency, toggleCurrency } from "./currency";
import { formatMoney, tokenLabel } from "./format";
import { JobsPop } from "./jobs-pop";
import { runningCount } from "./jobs";
import {
  balanceLabel,
  cachePercent,
  connectionState,
  DEFAULT_API_HOST,
  endpointLabel,
  shownTokens,
  switcherAnchor,
  workspaceName,
} from "./segments";
import { StylePicker, styleName } from "./style-picker";
import "./status-bar.css";

const OFFLINE_BLINK = blink(1600, 0.25);

/** The tab runtime's operations the bar calls; each stays the same for the life of the tab. */
export type StatusBarOps = Pick<
  TabOperations,
  "toggleJobs" | "closeJobs" | "stopJob" | "stopAllJobs" | "openWorkspacePopover" | "openSettings"
>;

/** The parts of a tab's state the bar shows; each keeps its identity until it changes. */
export interface StatusBarInputs {
  ready: boolean;
  busy: boolean;
  settings: Settings | null;
  usage: UsageStats;
  balance: Balance | null;
  jobs: readonly JobInfo[];
}

export function statusBarInputs(state: State): StatusBarInputs {
  const { ready, busy, settings, usage, balance, jobs } = state;
  return { ready, busy, settings, usage, balance, jobs };
}

export interface StatusBarProps extends StatusBarInputs {
  /** Placed by the tab's layout. */
  className?: string;
  jobsOpen: boolean;
  workspaceDir?: string;
  ops: StatusBarOps;
}

const DEFAULT_EFFORT = "high";

function Segment(props: {
  testId: string;
  title: string;
  onClick?: (e: MouseEvent<HTMLButtonElement>) => void;
  active?: boolean;
  buttonRef?: Ref<HTMLButtonElement>;
  children: ReactNode;
}) {
  const { testId, title, onClick, active, buttonRef, children } = props;
  if (!onClick) {
    return (
      <div className="sb-seg" data-testid={testId} title={title}>
        {children}
      </div>
    );
  }
  return (
    <button
      ref={buttonRef}
      type="button"
      className="sb-seg sb-seg--button"
      data-testid={testId}
      data-active={active ? "1" : undefined}
      aria-expanded={active}
      title={title}
      onClick={onClick}
    >
      {children}
    </button>
  );
}

export const StatusBar = memo(function StatusBar({
  className,
  ready,
  busy,
  settings,
  usage,
  balance,
  jobs,
  jobsOpen,
  workspaceDir,
  ops,
}: StatusBarProps) {
  useLang();
  const currency = useCurrency();
  const appearance = useAppearance();
  const [pickerOpen, setPickerOpen] = useState(false);
  const styleSegment = useRef<HTMLButtonElement>(null);
  // A narrow bar scrolls sideways; a press on a segment near its end scrolls it
  // there (the button takes the focus). Once the style menu is gone, the bar
  // goes back to where the user left it.
  const row = useRef<HTMLDivElement>(null);
  const scrollBeforePress = useRef(0);
  const scrollToRestore = useRef(0);
  const closePicker = useCallback(() => {
    setPickerOpen(false);
    if (row.current) row.current.scrollLeft = scrollToRestore.current;
  }, []);
  const togglePicker = (e: MouseEvent<HTMLButtonElement>) => {
    if (pickerOpen) return closePicker();
    // A click by the keyboard (no press, detail 0) found the bar already where the focus put it.
    scrollToRestore.current = e.detail > 0 ? scrollBeforePress.current : (row.current?.scrollLeft ?? 0);
    setPickerOpen(true);
  };

  const connection = connectionState(ready, busy);
  const blink = useBeat<HTMLSpanElement>(OFFLINE_BLINK, connection === "offline");
  const endpoint = endpointLabel(settings?.baseUrl);
  const running = runningCount(jobs);
  const effort = settings?.reasoningEffort || DEFAULT_EFFORT;
  const connectionText =
    connection === "offline" ? t("statusbar.offline") : connection === "busy" ? t("statusbar.busy") : t("statusbar.online");

  const openSwitcher = (e: MouseEvent<HTMLButtonElement>) => {
    const r = e.currentTarget.getBoundingClientRect();
    ops.openWorkspacePopover(switcherAnchor(r, window.innerHeight));
  };

  return (
    <footer className={["statusbar", className].filter(Boolean).join(" ")} data-testid="statusbar">
      <div className="sb-row" ref={row} onPointerDownCapture={() => (scrollBeforePress.current = row.current?.scrollLeft ?? 0)}>
        <Segment testId="sb-connection" title={`API · ${settings?.baseUrl?.trim() || DEFAULT_API_HOST}`}>
          <span className="sb-dot" data-state={connection} ref={blink} aria-hidden />
          <span className="sb-caption">{endpoint}</span>
          <span className="sb-value" data-testid="sb-connection-state">
            {connectionText}
          </span>
        </Segment>
        <Segment testId="sb-cache" title={t("statusbar.cacheHit")}>
          <Zap size={12} className="sb-icon sb-accent" aria-hidden />
          <span className="sb-caption">{t("statusbar.cache")}</span>
          <span className="sb-value sb-accent">{cachePercent(usage)}%</span>
        </Segment>
        <Segment testId="sb-tokens" title={t("statusbar.tokens")}>
          <span className="sb-caption">{t("statusbar.tokens")}</span>
          <span className="sb-value">{tokenLabel(shownTokens(usage))}</span>
        </Segment>
        <Segment testId="sb-spend" title={t("statusbar.thisTurn")}>
          <Coins size={12} className="sb-icon" aria-hidden />
          <span className="sb-caption">{t("statusbar.thisTurn")}</span>
          <span className="sb-value sb-success">{formatMoney(usage.totalCostUsd, currency)}</span>
        </Segment>
        <span className="sb-gap" />
        <Segment testId="sb-jobs" title={localizeShortcutText(t("statusbar.jobsTip"))} onClick={ops.toggleJobs} active={jobsOpen}>
          <span className="sb-caption">{t("statusbar.jobs")}</span>
          <span className={running > 0 ? "sb-value sb-accent" : "sb-value"}>{running}</span>
        </Segment>
        {workspaceDir && (
          <Segment testId="sb-workspace" title={t("statusbar.switchWorkspace", { workspace: workspaceDir })} onClick={openSwitcher}>
            <Folder size={12} className="sb-icon" aria-hidden />
            <span className="sb-value">{workspaceName(workspaceDir)}</span>
          </Segment>
        )}
        <Segment testId="sb-model" title={`model · effort ${effort}`} onClick={() => ops.openSettings("general")}>
          <Brain size={12} className="sb-icon sb-violet" aria-hidden />
          <span className="sb-value sb-violet">{settings?.model || "—"}</span>
          <span className="sb-caption">{effort}</span>
        </Segment>
        <Segment testId="sb-balance" title={t("statusbar.switchCurrency")} onClick={toggleCurrency}>
          <Coins size={12} className="sb-icon" aria-hidden />
          <span className="sb-caption">{t("statusbar.balance")}</span>
          <span className="sb-value sb-success">{balanceLabel(balance)}</span>
        </Segment>
        <Segment
          testId="sb-style"
          title={t("statusbar.switchTheme")}
          onClick={togglePicker}
          active={pickerOpen}
          buttonRef={styleSegment}
        >
          {appearance.theme === "dark" ? (
            <Moon size={12} className="sb-icon" aria-hidden />
          ) : (
            <Sun size={12} className="sb-icon" aria-hidden />
          )}
          <span className="sb-value">{styleName(appearance.style)}</span>
        </Segment>
      </div>
      {pickerOpen && <StylePicker current={appearance.style} anchor={styleSegment} onClose={closePicker} />}
      {jobsOpen && <JobsPop jobs={jobs} onClose={ops.closeJobs} onStop={ops.stopJob} onStopAll={ops.stopAllJobs} />}
    </footer>
  );
});
