// The short confirmation at the bottom right of the window.
//
// Each tab runtime owns a store (`createToastStore()`), exposes `flashToast` as
//   flashToast(text, yolo?, durationMs?) => store.show(text, yolo, durationMs)
// and renders `<Toast store={store} />` in its layout. Views outside a tab use the
// window-wide `flashToast` below, shown by the `<ToastHost />` that the root renders.
//
// Pass the text already looked up (`t("app.toast.copied")`): a toast keeps the text it was
// created with even if the language changes while it shows.
import { useSyncExternalStore } from "react";
import { createToastStore, type ToastMessage, type ToastStore } from "./toast-store";
import "./toast.css";

export { createToastStore, TOAST_DEFAULT_MS, type ToastMessage, type ToastStore } from "./toast-store";

/** The window-wide toast, for views that do not belong to a tab. */
export const windowToast: ToastStore = createToastStore();

/** Shows a window-wide toast; 1600 ms unless `durationMs` says otherwise. */
export function flashToast(text: string, yolo?: boolean, durationMs?: number): void {
  windowToast.show(text, yolo, durationMs);
}

export function useToast(store: ToastStore): ToastMessage | null {
  return useSyncExternalStore(store.subscribe, store.current, store.current);
}

export function Toast({ store }: { store: ToastStore }) {
  const message = useToast(store);
  if (!message) return null;
  return (
    <div key={message.id} className="toast" data-yolo={message.yolo ? "1" : undefined} role="status" aria-live="polite">
      {message.yolo && <span className="toast-badge">YOLO</span>}
      <span className="toast-text">{message.text}</span>
    </div>
  );
}

/** The window-wide toast; the root renders it once. */
export function ToastHost() {
  return <Toast store={windowToast} />;
}
