// Talking to the host the way the page does: through window.__veldrane, from
// a script run in the page by WebDriver.
import type { WebDriver } from "selenium-webdriver";
import { waitFor, type WaitOptions } from "./wait";

export type HostAnswer<T = unknown> = { ok: true; value: T } | { ok: false; error: string };

/** Calls a host command or facility operation; answers its value or its error text. */
export async function hostCall<T = unknown>(
  driver: WebDriver,
  name: string,
  args: Record<string, unknown> = {},
): Promise<HostAnswer<T>> {
  return driver.executeAsyncScript<HostAnswer<T>>(
    `const [name, args, done] = arguments;
     window.__veldrane.invoke(name, args).then(
       (value) => done({ ok: true, value: value === undefined ? null : value }),
       (error) => done({ ok: false, error: typeof error === "string" ? error : "not a string: " + String(error) }));`,
    name,
    args,
  );
}

/** Like the page's invoke: resolves to the value, rejects with the host's error text. */
export async function hostInvoke<T = unknown>(
  driver: WebDriver,
  name: string,
  args: Record<string, unknown> = {},
): Promise<T> {
  const answer = await hostCall<T>(driver, name, args);
  if (!answer.ok) throw new Error(answer.error);
  return answer.value;
}

/** Runs `body` (a function's source taking the given arguments) in the page and answers its result. */
export async function inPage<T = unknown>(driver: WebDriver, body: string, ...args: unknown[]): Promise<T> {
  return driver.executeAsyncScript<T>(
    `const done = arguments[arguments.length - 1];
     const args = Array.prototype.slice.call(arguments, 0, -1);
     Promise.resolve().then(() => (${body})(...args)).then(done, (e) => done({ pageError: String(e) }));`,
    ...args,
  );
}

/**
 * Records the payloads of host events in the page, per event name, through
 * window.__veldrane.listen. Read them back with recorded(); for large volumes
 * summarise in the page with inPage() instead of fetching every payload.
 */
export async function installRecorder(driver: WebDriver, events: string[]): Promise<void> {
  await inPage(
    driver,
    `async (events) => {
       const rec = (window.__e2eRecorder ??= { events: {}, unlisten: [] });
       for (const name of events) {
         if (rec.events[name]) continue;
         rec.events[name] = [];
         rec.unlisten.push(await window.__veldrane.listen(name, (payload) => rec.events[name].push(payload)));
       }
     }`,
    events,
  );
}

export async function recorded<T = unknown>(driver: WebDriver, event: string): Promise<T[]> {
  return driver.executeScript<T[]>(
    "const rec = window.__e2eRecorder; return rec && rec.events[arguments[0]] ? rec.events[arguments[0]] : [];",
    event,
  );
}

export async function recordedCount(driver: WebDriver, event: string): Promise<number> {
  return driver.executeScript<number>(
    "const rec = window.__e2eRecorder; return rec && rec.events[arguments[0]] ? rec.events[arguments[0]].length : 0;",
    event,
  );
}

/** Forgets what was recorded so far (the listeners stay). */
export async function clearRecorded(driver: WebDriver): Promise<void> {
  await driver.executeScript(
    "const rec = window.__e2eRecorder; if (rec) for (const k of Object.keys(rec.events)) rec.events[k] = [];",
  );
}

/** Waits until a recorded payload of `event` satisfies `match`; answers it. */
export async function waitForEvent<T = unknown>(
  driver: WebDriver,
  event: string,
  match: (payload: T) => boolean = () => true,
  options: WaitOptions = {},
): Promise<T> {
  let found: T | undefined;
  await waitFor(
    async () => {
      const payloads = await recorded<T>(driver, event);
      found = payloads.find(match);
      return found !== undefined;
    },
    { what: `the event ${event}`, ...options },
  );
  return found as T;
}
