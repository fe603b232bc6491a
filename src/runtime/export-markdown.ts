// A conversation as Markdown, for the clipboard and for exported files.

import { t } from "../i18n";
import type { AssistantSegment, ChatMessage } from "../state";

const FENCE = "```";
const BLOCK_SEPARATOR = "\n\n---\n\n";

export interface ExportLabels {
  reasoningSummary: string;
  toolLabel: string;
}

function currentLabels(): ExportLabels {
  return { reasoningSummary: t("app.exportReasoningSummary"), toolLabel: t("app.exportToolLabel") };
}

function segmentMarkdown(segment: AssistantSegment, labels: ExportLabels): string {
  switch (segment.kind) {
    case "text":
      return segment.text;
    case "reasoning":
      return `<details>\n<summary>${labels.reasoningSummary}</summary>\n\n${segment.text}\n\n</details>`;
    case "tool": {
      let out = `> **${labels.toolLabel} · \`${segment.name}\`**`;
      if (segment.args) out += `\n\n${FENCE}json\n${segment.args}\n${FENCE}`;
      if (segment.result) out += `\n\n${FENCE}\n${segment.result}\n${FENCE}`;
      return out;
    }
  }
}

function messageMarkdown(message: ChatMessage, userLabel: string, labels: ExportLabels): string {
  switch (message.kind) {
    case "user":
      return `### ${userLabel}\n\n${message.text}`;
    case "assistant": {
      const body = message.segments
        .map((segment) => segmentMarkdown(segment, labels))
        .filter((part) => part !== "")
        .join("\n\n");
      // The heading stays even without a body, so the turn is still visible.
      return body === "" ? "### Veldrane" : `### Veldrane\n\n${body}`;
    }
    case "error":
      return `### Error\n\n${message.message}`;
    case "status":
    case "warning":
    case "interrupted":
      return "";
  }
}

/**
 * The conversation as Markdown, "" when nothing in it is worth exporting.
 * Assistant and error headings are fixed; the other labels follow the language.
 */
export function formatConversationMarkdown(
  messages: readonly ChatMessage[],
  userLabel: string,
  labels: ExportLabels = currentLabels(),
): string {
  return messages
    .map((message) => messageMarkdown(message, userLabel, labels))
    .filter((block) => block !== "")
    .join(BLOCK_SEPARATOR);
}

// Characters that Windows refuses in file names, and the control characters.
const UNSAFE_FILENAME_CHARS = /[<>:"/\\|?*\u0000-\u001f]/g;
const MAX_FILENAME_CHARS = 200;

/** A name that every platform accepts as a file name; "session" when nothing usable is left. */
export function sanitizeFilename(name: string): string {
  const safe = name.replace(UNSAFE_FILENAME_CHARS, "_").replace(/^\.+/, "");
  // Cut by code point so the name never ends in half a surrogate pair.
  const cut = Array.from(safe).slice(0, MAX_FILENAME_CHARS).join("");
  return cut === "" ? "session" : cut;
}

/** The file name an export proposes for a conversation with this title. */
export function defaultExportFilename(sessionTitle: string): string {
  return `${sanitizeFilename(sessionTitle)}.md`;
}
