// The update the page offers and how its installation goes, held by the root
// for the whole page life. Changed only by `reduceUpdate`.
import type { DownloadEvent, Update } from "../../host/updater";

export type UpdateStatus = "idle" | "installing" | "error";

export interface UpdateProgress {
  downloaded: number;
  /** Null when the server did not announce the length. */
  total: number | null;
}

export interface UpdateState {
  pending: Update | null;
  status: UpdateStatus;
  progress: UpdateProgress | null;
  /** Why the last installation failed, as the host said it. */
  error: string | null;
}

export type UpdateAction =
  | { t: "found"; update: Update }
  | { t: "later" }
  | { t: "installing" }
  | { t: "download"; event: DownloadEvent }
  | { t: "failed"; message: string };

export const initialUpdateState: UpdateState = { pending: null, status: "idle", progress: null, error: null };

export function reduceUpdate(state: UpdateState, action: UpdateAction): UpdateState {
  switch (action.t) {
    case "found":
      return { ...initialUpdateState, pending: action.update };
    case "later":
      // The buttons are disabled while installing; a late press changes nothing.
      return state.status === "installing" || state.pending === null ? state : initialUpdateState;
    case "installing":
      if (state.pending === null) return state;
      return { ...state, status: "installing", progress: null, error: null };
    case "download":
      return state.status === "installing" ? { ...state, progress: applyDownload(state.progress, action.event) } : state;
    case "failed":
      return state.pending === null ? state : { ...state, status: "error", error: action.message };
  }
}

function applyDownload(progress: UpdateProgress | null, event: DownloadEvent): UpdateProgress | null {
  switch (event.event) {
    case "Started":
      return { downloaded: 0, total: event.data.contentLength ?? null };
    case "Progress":
      return progress && { ...progress, downloaded: progress.downloaded + event.data.chunkLength };
    case "Finished":
      return progress && progress.total !== null ? { ...progress, downloaded: progress.total } : progress;
  }
}
