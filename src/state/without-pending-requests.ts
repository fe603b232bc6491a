import { emptied } from "./message-list";
import type { State } from "./types";

/** Open approval requests are void once their turn is over or the conversation is replaced. */
export function withoutPendingRequests(state: State): State {
  return {
    ...state,
    pendingConfirms: emptied(state.pendingConfirms),
    pendingPathAccess: emptied(state.pendingPathAccess),
    pendingChoices: emptied(state.pendingChoices),
    pendingPlans: emptied(state.pendingPlans),
    pendingCheckpoints: emptied(state.pendingCheckpoints),
    pendingRevisions: emptied(state.pendingRevisions),
  };
}
