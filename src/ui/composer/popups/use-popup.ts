// The composer's popup: which one is open, for what query, the highlighted
// row, and the nonce that ties an @ list to the mention query it asked.
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import type { MentionResults } from "../../../state";
import { buildMentionItems } from "./mention-items";
import { filterSlashCommands } from "./slash-filter";
import { findTrailingToken } from "./trailing-token";
import { NO_POPUP, type MentionItem, type PopupState, type SlashCmd } from "../types";

export type PopupItems =
  | { kind: "none"; items: readonly [] }
  | { kind: "slash"; items: readonly SlashCmd[] }
  | { kind: "at"; items: readonly MentionItem[] };

export interface ComposerPopup {
  popup: PopupState;
  list: PopupItems;
  /** Always a row of the list (0 when it is empty). */
  highlight: number;
  setHighlight: (index: number) => void;
  /** Moves the highlight by one row, wrapping around at both ends. */
  move: (delta: 1 | -1) => void;
  openSlash: (query: string) => void;
  /** Opens (or re-queries) the @ popup with a new nonce. */
  openAt: (query: string) => void;
  close: () => void;
  /** Opens, updates or closes the popup for the trailing token of a draft the user edited. */
  followDraft: (draft: string) => void;
}

export interface ComposerPopupInputs {
  slashCommands: readonly SlashCmd[];
  mentionResults: MentionResults | null;
  mentionQuery: (query: string, nonce: number) => void;
}

export function useComposerPopup({ slashCommands, mentionResults, mentionQuery }: ComposerPopupInputs): ComposerPopup {
  const [popup, setPopupState] = useState<PopupState>(NO_POPUP);
  const [highlight, setHighlight] = useState(0);
  // Read synchronously by handlers that run several steps in one event.
  const current = useRef<PopupState>(NO_POPUP);
  const nonce = useRef(0);
  const query = useRef(mentionQuery);
  query.current = mentionQuery;

  const setPopup = useCallback((next: PopupState) => {
    if (next.kind !== current.current.kind) setHighlight(0);
    current.current = next;
    setPopupState(next);
  }, []);

  const openSlash = useCallback(
    (q: string) => {
      const p = current.current;
      if (p.kind === "slash" && p.query === q) return;
      setPopup({ kind: "slash", query: q });
    },
    [setPopup],
  );
  const openAt = useCallback(
    (q: string) => {
      nonce.current += 1;
      setPopup({ kind: "at", query: q, nonce: nonce.current });
      query.current(q, nonce.current);
    },
    [setPopup],
  );
  const close = useCallback(() => {
    if (current.current.kind !== "none") setPopup(NO_POPUP);
  }, [setPopup]);
  const followDraft = useCallback(
    (draft: string) => {
      const token = findTrailingToken(draft);
      if (!token) return close();
      if (token.kind === "slash") return openSlash(token.query);
      const p = current.current;
      // Only a new query earns a new nonce and a new lookup.
      if (p.kind !== "at" || p.query !== token.query) openAt(token.query);
    },
    [close, openSlash, openAt],
  );

  const list = useMemo((): PopupItems => {
    if (popup.kind === "slash") return { kind: "slash", items: filterSlashCommands(slashCommands, popup.query) };
    if (popup.kind === "at") return { kind: "at", items: buildMentionItems(mentionResults, popup.nonce, popup.query) };
    return { kind: "none", items: [] };
  }, [popup, slashCommands, mentionResults]);

  const count = list.items.length;
  const shown = Math.max(0, Math.min(highlight, count - 1));
  useEffect(() => {
    // A shorter list pulls the highlight back to its last row.
    if (highlight !== shown) setHighlight(shown);
  }, [highlight, shown]);

  const move = useCallback(
    (delta: 1 | -1) => {
      if (count === 0) return;
      setHighlight((h) => (Math.min(h, count - 1) + delta + count) % count);
    },
    [count],
  );

  return { popup, list, highlight: shown, setHighlight, move, openSlash, openAt, close, followDraft };
}
