// The title a conversation goes by: in the main head, the title bar and the
// name of an exported file.

import { t } from "../i18n";
import type { SessionInfo } from "../protocol";
import type { ChatMessage, State } from "../state";

const TITLE_MAX_CHARS = 60;
const DESKTOP_SESSION_NAME = /^desktop-(\d{4})(\d{2})(\d{2})(\d{2})(\d{2})(?:-\d+)?$/;

/** The last segment of the workspace path; "Veldrane" without a workspace. */
export function workspaceLabel(workspaceDir?: string | null): string {
  if (!workspaceDir) return "Veldrane";
  const segments = workspaceDir.split(/[\\/]/);
  return segments[segments.length - 1] || "workspace";
}

function firstUserText(messages: readonly ChatMessage[]): string {
  const first = messages.find((m) => m.kind === "user");
  if (!first || first.kind !== "user") return "";
  const text = first.text.replace(/\s+/g, " ").trim();
  // Counted in code points so a cut never splits a surrogate pair.
  const chars = Array.from(text);
  return chars.length > TITLE_MAX_CHARS ? `${chars.slice(0, TITLE_MAX_CHARS).join("")}…` : text;
}

function desktopSessionTitle(name: string | undefined): string {
  const match = name ? DESKTOP_SESSION_NAME.exec(name) : null;
  if (!match) return "";
  const [, , month, day, hour, minute] = match;
  return t("app.session.format", { month, day, hour, minute });
}

/** A saved session as lists name it: its summary, else the date in a desktop session's name, else the name. */
export function savedSessionTitle(session: Pick<SessionInfo, "name" | "summary">): string {
  return session.summary?.trim() || desktopSessionTitle(session.name) || session.name;
}

export type SessionTitleSource = Pick<State, "currentSession" | "sessions" | "messages">;

/**
 * The saved session's summary, else the first user message, else the date in
 * a desktop session's name, else the workspace.
 */
export function sessionTitle(state: SessionTitleSource, workspaceDir?: string | null): string {
  const summary = state.currentSession
    ? state.sessions.find((s) => s.name === state.currentSession)?.summary?.trim()
    : undefined;
  if (summary) return summary;
  const fromMessage = firstUserText(state.messages);
  if (fromMessage) return fromMessage;
  const fromName = desktopSessionTitle(state.currentSession);
  if (fromName) return fromName;
  const workspace = workspaceLabel(workspaceDir);
  return state.messages.length === 0 ? t("app.session.new", { workspace }) : workspace;
}
