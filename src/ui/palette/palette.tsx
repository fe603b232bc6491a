// The command palette: a dimmed mask, the search field, the listed commands
// under their groups, and a footer with the keys and the count. Mounted only
// while open, so every opening starts with an empty query on the first row.
import { useEffect, useId, useMemo, useRef, useState, type KeyboardEvent, type MouseEvent } from "react";
import { Search } from "lucide-react";
import { t, useLang } from "../../i18n";
import { Shortcut } from "../common/shortcut";
import { useFocusTrap } from "../common/use-focus-trap";
import { useSurface } from "../common/use-surface";
import { GROUP_LABEL_KEYS, type Command } from "./commands";
import { filterCommands, groupRows, indexCommands } from "./filter";
import "./palette.css";

export interface CommandPaletteProps {
  open: boolean;
  onClose: () => void;
  commands: readonly Command[];
}

export function CommandPalette({ open, onClose, commands }: CommandPaletteProps) {
  return open ? <PalettePanel onClose={onClose} commands={commands} /> : null;
}

function PalettePanel({ onClose, commands }: Omit<CommandPaletteProps, "open">) {
  useLang();
  const [query, setQuery] = useState("");
  const [highlight, setHighlight] = useState(0);
  const panelRef = useRef<HTMLDivElement>(null);
  const inputRef = useRef<HTMLInputElement>(null);
  const listRef = useRef<HTMLDivElement>(null);
  const ids = useId();
  useSurface(panelRef, onClose);
  useFocusTrap(panelRef, { autoFocus: false });

  const index = useMemo(() => indexCommands(commands), [commands]);
  const listed = useMemo(() => filterCommands(index, query), [index, query]);
  const groups = useMemo(() => groupRows(listed), [listed]);
  // A shorter list pulls the highlight back to its last row.
  const current = Math.min(highlight, Math.max(0, listed.length - 1));
  const rowId = (i: number) => `${ids}-row-${i}`;

  useEffect(() => {
    const frame = requestAnimationFrame(() => inputRef.current?.focus());
    return () => cancelAnimationFrame(frame);
  }, []);

  useEffect(() => {
    listRef.current?.querySelector(`[data-index="${current}"]`)?.scrollIntoView?.({ block: "nearest" });
  }, [current, listed]);

  const run = (command: Command | undefined) => {
    if (!command) return;
    command.run();
    onClose();
  };

  const onKeyDown = (e: KeyboardEvent<HTMLInputElement>) => {
    if (e.nativeEvent.isComposing) return;
    switch (e.key) {
      case "ArrowDown":
        e.preventDefault();
        setHighlight(Math.min(current + 1, Math.max(0, listed.length - 1)));
        return;
      case "ArrowUp":
        e.preventDefault();
        setHighlight(Math.max(current - 1, 0));
        return;
      case "Enter":
        e.preventDefault();
        run(listed[current]);
        return;
    }
  };

  // Only a press on the mask itself closes; a press inside the panel does not.
  const onMaskDown = (e: MouseEvent) => {
    if (e.target === e.currentTarget) onClose();
  };

  const listId = `${ids}-list`;
  return (
    <div className="palette-mask" data-testid="palette" onMouseDown={onMaskDown}>
      <div
        ref={panelRef}
        className="palette-panel"
        role="dialog"
        aria-modal="true"
        aria-label={t("app.titlebar.commandPalette")}
      >
        <div className="palette-head">
          <Search size={16} aria-hidden className="palette-head-icon" />
          <input
            ref={inputRef}
            className="palette-input"
            data-testid="palette-input"
            role="combobox"
            aria-expanded="true"
            aria-controls={listId}
            aria-autocomplete="list"
            aria-activedescendant={listed.length > 0 ? rowId(current) : undefined}
            aria-label={t("palette.searchPlaceholder")}
            placeholder={t("palette.searchPlaceholder")}
            value={query}
            spellCheck={false}
            autoComplete="off"
            onChange={(e) => {
              setQuery(e.target.value);
              setHighlight(0);
            }}
            onKeyDown={onKeyDown}
          />
          <Shortcut keys={["esc"]} />
        </div>
        <div className="palette-body" ref={listRef} id={listId} role="listbox" aria-label={t("app.titlebar.commandPalette")}>
          {listed.length === 0 ? (
            <div className="palette-empty" role="presentation">
              {t("palette.empty")}
            </div>
          ) : (
            groups.map(({ group, rows }) => (
              <div key={group} role="group" aria-labelledby={`${ids}-${group}`} className="palette-group">
                <div className="palette-group-label" id={`${ids}-${group}`} role="presentation">
                  {t(GROUP_LABEL_KEYS[group])}
                </div>
                {rows.map(({ command, index: i }) => (
                  <PaletteRow
                    key={command.id}
                    id={rowId(i)}
                    index={i}
                    command={command}
                    groupLabel={t(GROUP_LABEL_KEYS[group])}
                    highlighted={i === current}
                    onPoint={setHighlight}
                    onRun={run}
                  />
                ))}
              </div>
            ))
          )}
        </div>
        <div className="palette-foot">
          <span className="palette-foot-key">
            <Shortcut keys={["updown"]} />
            {t("palette.footMove")}
          </span>
          <span className="palette-foot-key">
            <Shortcut keys={["enter"]} />
            {t("palette.footRun")}
          </span>
          <span className="palette-foot-key">
            <Shortcut keys={["esc"]} />
            {t("palette.footClose")}
          </span>
          <span className="palette-count" data-testid="palette-count">
            {listed.length} {t("palette.countSuffix")}
          </span>
        </div>
      </div>
    </div>
  );
}

function PaletteRow(props: {
  id: string;
  index: number;
  command: Command;
  groupLabel: string;
  highlighted: boolean;
  onPoint: (index: number) => void;
  onRun: (command: Command) => void;
}) {
  const { command, index } = props;
  const Icon = command.icon;
  return (
    <div
      id={props.id}
      role="option"
      aria-selected={props.highlighted}
      className={`palette-row${props.highlighted ? " is-highlighted" : ""}`}
      data-index={index}
      data-command={command.id}
      title={command.hint}
      // Pointing, not the row sliding under a resting pointer while the list scrolls.
      onMouseMove={() => {
        if (!props.highlighted) props.onPoint(index);
      }}
      // The query field keeps the focus.
      onMouseDown={(e) => e.preventDefault()}
      onClick={() => props.onRun(command)}
    >
      <Icon size={15} aria-hidden className="palette-row-icon" />
      <span className="palette-row-label">{command.label}</span>
      <span className="palette-row-group" aria-hidden>
        {props.groupLabel}
      </span>
      {command.shortcut && <Shortcut keys={command.shortcut} compact />}
    </div>
  );
}
