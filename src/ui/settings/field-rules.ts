// What the dialog's free-text fields send when they are left, and which
// drafts it refuses. A refused draft sends nothing, so a typo never reaches
// the agent half-read (an unreadable budget must not become "no cap").
import type { TKey } from "../../i18n";

/** A draft's outcome: send this value, send nothing, or show this problem beside the field. */
export type FieldOutcome<T> = { kind: "send"; value: T } | { kind: "skip" } | { kind: "invalid"; problem: TKey };

const send = <T>(value: T): FieldOutcome<T> => ({ kind: "send", value });
const SKIP = { kind: "skip" } as const;
const invalid = (problem: TKey) => ({ kind: "invalid", problem }) as const;

// Plain decimals only: Number() would also take "0x10", "1e3" and "Infinity".
const AMOUNT = /^(?:\d+(?:\.\d*)?|\.\d+)$/;

/** The budget field on leaving: null for an empty draft, else a number of at least 0. */
export function budgetOutcome(draft: string): FieldOutcome<number | null> {
  const text = draft.trim();
  if (text === "") return send(null);
  if (!AMOUNT.test(text)) return invalid("settings.budgetInvalid");
  return send(Number(text));
}

/** An http or https address with a host, as the agent takes it. */
export function isHttpAddress(text: string): boolean {
  if (/\s/.test(text)) return false;
  try {
    const url = new URL(text);
    return (url.protocol === "http:" || url.protocol === "https:") && url.hostname !== "";
  } catch {
    return false;
  }
}

/** The base URL on leaving: sent every time, trimmed; empty means the official endpoint. */
export function baseUrlOutcome(draft: string): FieldOutcome<string> {
  const text = draft.trim();
  if (text !== "" && !isHttpAddress(text)) return invalid("settings.addressInvalid");
  return send(text);
}

/** The SearXNG endpoint on leaving: nothing when unchanged, null when erased. */
export function endpointOutcome(draft: string, current: string | undefined): FieldOutcome<string | null> {
  const text = draft.trim();
  if (text === (current ?? "")) return SKIP;
  if (text === "") return send(null);
  if (!isHttpAddress(text)) return invalid("settings.addressInvalid");
  return send(text);
}

/**
 * Whether the custom model draft can be saved. An id the dialog does not know is
 * fine (any id the endpoint serves); one with blanks inside is no id at all.
 */
export function customModelOutcome(draft: string, current: string): FieldOutcome<string> {
  const text = draft.trim();
  if (text === "" || text === current) return SKIP;
  // eslint-disable-next-line no-control-regex
  if (/[\s\u0000-\u001f\u007f]/.test(text)) return invalid("settings.modelInvalid");
  return send(text);
}

/**
 * An MCP server spec before it is added. The agent owns the grammar and reports
 * finer problems on the server's card; the dialog only refuses what is not even
 * of the form its hint shows, a name, "=" and what to start or reach.
 */
export function mcpSpecOutcome(draft: string): FieldOutcome<string> {
  const text = draft.trim();
  if (text === "") return SKIP;
  const eq = text.indexOf("=");
  if (eq <= 0) return invalid("settings.mcpSpecInvalid");
  const name = text.slice(0, eq).trim();
  if (name === "" || /\s/.test(name) || text.slice(eq + 1).trim() === "") return invalid("settings.mcpSpecInvalid");
  return send(text);
}
