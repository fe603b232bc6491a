// The bridge's host end inside the page: runs in an isolated script world of
// the top frame only, where the host's message handler is reachable. Page
// scripts cannot see this world; they reach it through DOM events carrying
// JSON text, which this script passes to the host unchanged.
(() => {
  "use strict";
  const handlers = window.webkit && window.webkit.messageHandlers;
  const host = handlers && handlers.veldrane;
  if (!host || window.top !== window) return;

  const answer = (text) => document.dispatchEvent(new CustomEvent("veldrane:answer", { detail: text }));

  document.addEventListener("veldrane:call", (event) => {
    const text = event.detail;
    if (typeof text !== "string") return;
    event.preventDefault();
    host.postMessage(text).then(
      (reply) => answer(String(reply)),
      (err) => {
        let id = null;
        try {
          id = JSON.parse(text).id;
        } catch {
          // The host refuses what it cannot parse; nothing to match the answer to.
        }
        const error = err && typeof err.message === "string" ? err.message : String(err);
        answer(JSON.stringify({ id, ok: false, error }));
      },
    );
  });
})();
