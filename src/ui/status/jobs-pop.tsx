// The background jobs popover: running jobs, then exited ones, each with its
// details on a click, Stop for one and Stop all. While it is open it redraws
// every 600 ms so running clocks advance; the tab runtime polls the list.
import { useEffect, useMemo, useState } from "react";
import { Cpu, History, LoaderCircle, Terminal, Zap } from "lucide-react";
import { t, useLang } from "../../i18n";
import type { JobInfo } from "../../protocol";
import { offBeat, spin, useBeat } from "../../appearance/beat";
import { Shortcut } from "../common/shortcut";
import { formatElapsed } from "./format";
import { exitLabel, exitTitle, jobElapsed, jobSubline, jobViews, type JobView } from "./jobs";
import "./jobs-pop.css";

export const JOBS_CLOCK_MS = 600;
/** A Stop that brought no change by then may be pressed again. */
const STOP_PENDING_MS = 5000;

export interface JobsPopProps {
  jobs: readonly JobInfo[];
  onClose: () => void;
  onStop: (jobId: number) => void;
  onStopAll: () => void;
}

/** Ticks between the beats that turn the running jobs' spinners (see `offBeat`). */
function useClock(periodMs: number): number {
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    let timer: ReturnType<typeof setTimeout>;
    const schedule = () => {
      timer = setTimeout(() => {
        setNow(Date.now());
        schedule();
      }, offBeat(periodMs));
    };
    schedule();
    return () => clearTimeout(timer);
  }, [periodMs]);
  return now;
}

const JOB_SPIN = spin(1000);

function JobRow(props: {
  job: JobView;
  now: number;
  expanded: boolean;
  stopping: boolean;
  onToggle: (key: string) => void;
  onStop: (job: JobView) => void;
}) {
  const { job, now, expanded, stopping, onToggle, onStop } = props;
  const spin = useBeat<SVGSVGElement>(JOB_SPIN, job.running);
  const elapsed = jobElapsed(job, now);
  const elapsedText = elapsed === null ? "—" : formatElapsed(elapsed);
  return (
    <li className="job-row" data-testid="job-row" data-job-id={job.id ?? undefined} data-running={job.running ? "1" : "0"}>
      <div className="job-row-line">
        <button type="button" className="job-row-main" aria-expanded={expanded} onClick={() => onToggle(job.key)}>
          <span className="job-row-state" aria-hidden>
            {job.running ? <LoaderCircle size={13} className="job-spin" ref={spin} /> : <History size={13} />}
          </span>
          <span className="job-row-kind">
            <Terminal size={11} aria-hidden />
            shell
          </span>
          <span className="job-row-text">
            <span className="job-row-command" title={job.command}>
              {job.command}
            </span>
            <span className="job-row-sub">{jobSubline(job)}</span>
          </span>
          <span className="job-row-time">{elapsedText}</span>
          {!job.running && (
            <span className="job-row-exit" data-ok={job.exitCode === 0 ? "1" : "0"} title={exitTitle(job.exitCode)}>
              {exitLabel(job.exitCode)}
            </span>
          )}
        </button>
        {job.running && (
          <button
            type="button"
            className="jobs-btn jobs-btn--danger"
            title={t("jobs.stopOne")}
            disabled={stopping || job.id === null}
            aria-busy={stopping || undefined}
            onClick={() => onStop(job)}
          >
            {t("jobs.stop")}
          </button>
        )}
      </div>
      {expanded && (
        <div className="job-details" data-testid="job-details">
          <dl className="job-details-grid">
            <div>
              <dt>job_id</dt>
              <dd>{job.id ?? "—"}</dd>
            </div>
            <div>
              <dt>pid</dt>
              <dd>{job.pid ?? "—"}</dd>
            </div>
            <div>
              <dt>elapsed</dt>
              <dd>{elapsedText}</dd>
            </div>
          </dl>
          {job.outputTail !== "" && <pre className="job-output">{job.outputTail}</pre>}
        </div>
      )}
    </li>
  );
}

export function JobsPop({ jobs, onClose, onStop, onStopAll }: JobsPopProps) {
  useLang();
  const now = useClock(JOBS_CLOCK_MS);
  const views = useMemo(() => jobViews(jobs), [jobs]);
  const running = views.filter((j) => j.running);
  const exited = views.filter((j) => !j.running);
  const [expanded, setExpanded] = useState<ReadonlySet<string>>(() => new Set());
  // Stop pressed at (epoch ms), per job key; a job that has ended needs no mark.
  const [stopping, setStopping] = useState<ReadonlyMap<string, number>>(() => new Map());

  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== "Escape" || e.defaultPrevented) return;
      e.preventDefault();
      onClose();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [onClose]);

  const toggle = (key: string) =>
    setExpanded((open) => {
      const next = new Set(open);
      if (!next.delete(key)) next.add(key);
      return next;
    });
  const stop = (job: JobView) => {
    if (job.id === null) return;
    setStopping((marks) => new Map(marks).set(job.key, Date.now()));
    onStop(job.id);
  };
  const isStopping = (job: JobView) => {
    const at = stopping.get(job.key);
    return at !== undefined && now - at < STOP_PENDING_MS;
  };

  const row = (job: JobView) => (
    <JobRow
      key={job.key}
      job={job}
      now={now}
      expanded={expanded.has(job.key)}
      stopping={isStopping(job)}
      onToggle={toggle}
      onStop={stop}
    />
  );

  return (
    <>
      <div className="jobs-mask" data-testid="jobs-mask" onClick={onClose} />
      <section className="jobs-pop" role="dialog" aria-label={t("jobs.title")} data-testid="jobs-pop">
        <header className="jobs-head">
          <Cpu size={15} className="jobs-head-icon" aria-hidden />
          <div className="jobs-head-text">
            <div className="jobs-title">{t("jobs.title")}</div>
            <div className="jobs-counts">
              <span className="jobs-count-running">{running.length}</span> {t("jobs.running")} ·{" "}
              <span className="jobs-count-exited">{exited.length}</span> {t("jobs.exited")}
            </div>
          </div>
          {running.length > 0 && (
            <button type="button" className="jobs-btn jobs-btn--danger" title={t("jobs.stopAllTip")} onClick={onStopAll}>
              {t("jobs.stopAll")}
            </button>
          )}
        </header>
        <div className="jobs-body">
          {views.length === 0 ? (
            <div className="jobs-empty">{t("jobs.empty")}</div>
          ) : (
            <>
              {running.length > 0 && (
                <div className="jobs-group" data-group="running">
                  <div className="jobs-group-head">{t("jobs.running")}</div>
                  <ul className="jobs-list">{running.map(row)}</ul>
                </div>
              )}
              {exited.length > 0 && (
                <div className="jobs-group" data-group="exited">
                  <div className="jobs-group-head">{t("jobs.exited")}</div>
                  <ul className="jobs-list">{exited.map(row)}</ul>
                </div>
              )}
            </>
          )}
        </div>
        <footer className="jobs-foot">
          <Zap size={12} className="jobs-foot-icon" aria-hidden />
          <span>
            {t("jobs.running")} {running.length} · {t("jobs.exited")} {exited.length}
          </span>
          <span className="jobs-foot-keys">
            <Shortcut keys={["mod", "J"]} compact /> {t("jobs.kbToggle")} · <Shortcut keys={["esc"]} compact /> {t("jobs.kbClose")}
          </span>
        </footer>
      </section>
    </>
  );
}
