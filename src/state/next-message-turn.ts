import type { ChatMessage } from "./types";

/**
 * The turn number a locally created user message takes: one past the highest
 * turn of any user or assistant message. Status, warning and error items carry
 * no turn and do not count.
 */
export function nextMessageTurn(messages: readonly ChatMessage[]): number {
  let highest = 0;
  for (const m of messages) {
    if ((m.kind === "user" || m.kind === "assistant") && m.turn > highest) highest = m.turn;
  }
  return highest + 1;
}
