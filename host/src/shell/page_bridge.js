// The page's side of the host bridge: window.__veldrane.invoke and .listen.
//
// Runs in the page's own script world before any page script. Calls go to the
// host through a separate, isolated script world (the only one that can reach
// the host) as DOM events carrying JSON text; answers come back the same way.
// The host delivers its events by calling window.__veldraneDeliver([event,
// payload]), one call per event, in the order it emitted them.
(() => {
  "use strict";
  if (window.__veldrane) return;

  const CALL = "veldrane:call";
  const ANSWER = "veldrane:answer";
  const pending = new Map();
  const listeners = new Map();
  let nextId = 1;

  const errorText = (err) => (err && typeof err.message === "string" ? err.message : String(err));

  document.addEventListener(ANSWER, (event) => {
    if (typeof event.detail !== "string") return;
    let answer;
    try {
      answer = JSON.parse(event.detail);
    } catch {
      return;
    }
    const call = pending.get(answer && answer.id);
    if (!call) return;
    pending.delete(answer.id);
    if (answer.ok) call.resolve(answer.value === undefined ? null : answer.value);
    else call.reject(String(answer.error));
  });

  function invoke(name, args) {
    return new Promise((resolve, reject) => {
      const id = nextId++;
      let text;
      try {
        text = JSON.stringify({ id, name: String(name), args: args === undefined ? {} : args });
      } catch (err) {
        reject(`${name}: arguments cannot be sent: ${errorText(err)}`);
        return;
      }
      pending.set(id, { resolve, reject });
      // The isolated world cancels the event to say it took the call.
      const taken = !document.dispatchEvent(new CustomEvent(CALL, { detail: text, cancelable: true }));
      if (!taken) {
        pending.delete(id);
        reject("host bridge unavailable");
      }
    });
  }

  function listen(event, handler) {
    if (typeof handler !== "function") return Promise.reject("listen: handler must be a function");
    const name = String(event);
    let entries = listeners.get(name);
    if (!entries) listeners.set(name, (entries = new Set()));
    // One entry per registration, so the same function registered twice is called twice.
    const entry = { handler };
    entries.add(entry);
    return Promise.resolve(() => {
      entries.delete(entry);
    });
  }

  function deliver([event, payload]) {
    const entries = listeners.get(event);
    if (!entries) return;
    for (const entry of entries) {
      // A failing listener must not cost the others this event or the ones after it.
      try {
        entry.handler(payload);
      } catch (err) {
        console.error(`listener of ${event} failed`, err);
      }
    }
  }

  const fixed = { enumerable: false, configurable: false, writable: false };
  Object.defineProperty(window, "__veldrane", { ...fixed, value: Object.freeze({ invoke, listen }) });
  Object.defineProperty(window, "__veldraneDeliver", { ...fixed, value: deliver });
})();
