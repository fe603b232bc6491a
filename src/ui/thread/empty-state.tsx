// What a new conversation shows: a welcome, the workspace, and a few starters.
import { memo } from "react";
import { t, useLang, type TKey } from "../../i18n";
import { workspaceLabel } from "../../runtime/session-title";

/** A slash command as the composer's list has it; only the name and action matter here. */
export interface SlashCommandEntry {
  cmd: string;
  run: () => void;
}

const SUGGESTION_KEYS: readonly TKey[] = [
  "app.empty.suggestion0",
  "app.empty.suggestion1",
  "app.empty.suggestion2",
  "app.empty.suggestion3",
];
const HELP = "/help";

/**
 * Runs a suggestion: a slash text whose first word names a command runs that
 * command; anything else is sent as given, leaving the composer draft alone.
 */
export function runSuggestion(text: string, slashCommands: readonly SlashCommandEntry[], send: (text: string) => void): void {
  const trimmed = text.trim();
  if (trimmed === "") return;
  if (trimmed.startsWith("/")) {
    const name = trimmed.split(/\s+/)[0];
    const command = slashCommands.find((c) => c.cmd === name);
    if (command) {
      command.run();
      return;
    }
  }
  send(trimmed);
}

export interface EmptyStateProps {
  workspaceDir?: string;
  slashCommands: readonly SlashCommandEntry[];
  send: (text: string) => void;
}

export const EmptyState = memo(function EmptyState({ workspaceDir, slashCommands, send }: EmptyStateProps) {
  useLang();
  const suggestions = [...SUGGESTION_KEYS.map((key) => t(key)), HELP];
  return (
    <div className="empty-state" data-testid="empty-state">
      <div className="empty-logo" aria-hidden>
        <div className="empty-logo-inner" />
      </div>
      <h2 className="empty-title">{t("app.empty.welcome")}</h2>
      <div className="empty-workspace">
        {workspaceDir ? (
          <>
            {t("app.empty.currentWorkspace")}
            <code className="empty-workspace-name">{workspaceLabel(workspaceDir)}</code>
          </>
        ) : (
          t("app.empty.selectWorkspace")
        )}
      </div>
      <div className="empty-suggestions">
        {suggestions.map((text) => (
          <button key={text} type="button" className="empty-suggestion" onClick={() => runSuggestion(text, slashCommands, send)}>
            {text}
          </button>
        ))}
      </div>
    </div>
  );
});
