// The find bar over the thread: a field, the "n of m" count, previous, next
// and close. It searches the tab's whole conversation (find-matches.ts), not
// only the part of it that is drawn; the thread scrolls to each match and
// marks it.
import { memo, useDeferredValue, useEffect, useMemo, useRef, useState, type KeyboardEvent } from "react";
import { ChevronDown, ChevronUp, X } from "lucide-react";
import { t, useLang } from "../../i18n";
import type { ChatMessage } from "../../state";
import { useSurface } from "../common/use-surface";
import { findMatches, firstMatchFrom, foldCase, stepMatch, type FindMatch } from "./find-matches";
import "./find-bar.css";

export interface FindBarProps {
  /** The items the thread shows, in order. */
  items: readonly ChatMessage[];
  /** Changes whenever the bar is asked for again while open: the field takes the focus anew. */
  focusRequest: number;
  /** The item at the top of the view, where a new search starts. */
  itemInView: () => number;
  /** Brings a match into view and marks it. */
  onReveal: (match: FindMatch, query: string) => void;
  /** Takes the mark away. */
  onClear: () => void;
  onClose: () => void;
}

export const FindBar = memo(function FindBar({ items, focusRequest, itemInView, onReveal, onClear, onClose }: FindBarProps) {
  useLang();
  const ref = useRef<HTMLDivElement>(null);
  const input = useRef<HTMLInputElement>(null);
  const [query, setQuery] = useState("");
  const [current, setCurrent] = useState(-1);
  // A streaming answer changes the items every frame; counting may lag a little behind.
  const searched = useDeferredValue(items);
  const matches = useMemo(() => findMatches(searched, query), [searched, query]);
  useSurface(ref, onClose);

  useEffect(() => {
    input.current?.focus();
    input.current?.select();
  }, [focusRequest]);

  // The mark goes with the bar.
  useEffect(() => onClear, [onClear]);

  // A new query starts at the view and shows its first match there; more items only recount.
  const shownQuery = useRef("");
  useEffect(() => {
    if (foldCase(query) === foldCase(shownQuery.current)) {
      if (current >= matches.length) setCurrent(matches.length - 1);
      return;
    }
    shownQuery.current = query;
    const first = firstMatchFrom(matches, itemInView());
    setCurrent(first);
    if (first >= 0) onReveal(matches[first], query);
    else onClear();
  }, [query, matches, current, itemInView, onReveal, onClear]);

  const step = (by: 1 | -1) => {
    const next = stepMatch(current, matches.length, by);
    setCurrent(next);
    if (next >= 0) onReveal(matches[next], query);
  };

  const onKeyDown = (e: KeyboardEvent<HTMLInputElement>) => {
    if (e.key !== "Enter" || e.nativeEvent.isComposing) return;
    e.preventDefault();
    step(e.shiftKey ? -1 : 1);
  };

  const count = query.trim() === "" ? "" : matches.length === 0 ? t("find.none") : t("find.count", { n: current + 1, m: matches.length });
  return (
    <div ref={ref} className="find-bar" role="search" aria-label={t("find.label")} data-testid="find-bar">
      <input
        ref={input}
        className="find-input"
        type="text"
        value={query}
        placeholder={t("find.placeholder")}
        aria-label={t("find.label")}
        spellCheck={false}
        onChange={(e) => setQuery(e.target.value)}
        onKeyDown={onKeyDown}
      />
      <span className="find-count" aria-live="polite" data-testid="find-count">
        {count}
      </span>
      <button type="button" className="find-button" title={t("find.previous")} aria-label={t("find.previous")} disabled={matches.length === 0} onClick={() => step(-1)}>
        <ChevronUp size={14} aria-hidden />
      </button>
      <button type="button" className="find-button" title={t("find.next")} aria-label={t("find.next")} disabled={matches.length === 0} onClick={() => step(1)}>
        <ChevronDown size={14} aria-hidden />
      </button>
      <button type="button" className="find-button" title={t("find.close")} aria-label={t("find.close")} onClick={onClose}>
        <X size={14} aria-hidden />
      </button>
    </div>
  );
});
